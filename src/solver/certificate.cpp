// The certificate of an optimal pairing: a set S of left points and Q of
// right points with |S| + |Q| = n + 1, every pair of S x Q at squared distance
// at most the answer T*.
//
// Idea: drop from the optimal pairing every pair at exactly T* and augment at
// threshold T* + 1.  Since no perfect pairing exists there, some left points
// stay unpaired, and the final failed exploration's alternating trees hold
// the proof: every right point in them is paired with a left point in them
// that is not a root, and every right point outside is closer than T* + 1 to
// every left point inside, or the exploration would have gone on.
//
// Cost: the warm-started searches of one probe; memory O(n).
#include <algorithm>

#include "bottleneck_pairing/bottleneck_pairing.hpp"
#include "extent.hpp"
#include "matcher.hpp"
#include "pairing_fault.hpp"

namespace bottleneck_pairing {

Certificate certify(std::span<const Point> left, std::span<const Point> right,
                    const Pairing& pairing) {
  checkInstance(left, right);
  if (const std::string fault = pairingFault(left, right, pairing); !fault.empty())
    throw std::invalid_argument(fault);
  const std::size_t n = left.size();

  Matcher m(buildKdTree(right), buildKdTree(left));
  std::vector<Index> position(n), fromPosition(n);
  for (Index p = 0; p < n; ++p) position[m.tree().id[p]] = p;
  for (Index q = 0; q < n; ++q) fromPosition[m.fromTree().id[q]] = q;
  for (Index i = 0; i < n; ++i) m.pair(fromPosition[i], position[pairing.partner[i]]);
  // The answer is at most 2^63 - 1, so the next threshold fits.
  const auto above = static_cast<std::uint64_t>(pairing.squared) + 1;
  m.dropPairsBelow(above);
  if (m.augment(above) == 0)
    throw std::invalid_argument("the pairing is not optimal: a better one exists");
  // The marks left are alternating trees, one per unpaired left point, with
  // no edge at T* + 1 leaving them: S is their left points and Q the right
  // points outside them.  With k trees |S| + |Q| = n + k; any k - 1 points
  // of Q may go, and the rest still proves the bound.
  Certificate certificate;
  for (const Index q : m.closedSet()) certificate.left.push_back(m.fromTree().id[q]);
  std::sort(certificate.left.begin(), certificate.left.end());
  for (Index p = 0; p < n; ++p)
    if (m.tree().available[p]) certificate.right.push_back(m.tree().id[p]);
  std::sort(certificate.right.begin(), certificate.right.end());
  certificate.right.resize(n + 1 - certificate.left.size());
  return certificate;
}

}  // namespace bottleneck_pairing
