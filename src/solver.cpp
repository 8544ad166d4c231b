// Temporary: the plain method behind the library's interface, until the fast
// solver lands.
#include <cassert>

#include "bottleneck_pairing/bottleneck_pairing.hpp"
#include "extent.hpp"
#include "pairing.hpp"
#include "plain_solver.hpp"

namespace bottleneck_pairing {

Pairing solve(const std::vector<Point>& left, const std::vector<Point>& right) {
  checkInstance(left, right);
  const auto n = static_cast<std::int64_t>(left.size());
  Pairing pairing;
  pairing.squared = plainBottleneck(left, right);
  AugmentState state;
  state.adjacency.resize(left.size());
  for (std::int64_t i = 0; i < n; ++i)
    for (std::int64_t j = 0; j < n; ++j)
      if (distance(left[i], right[j]) >= pairing.squared) state.adjacency[i].push_back(j);
  state.match.assign(right.size(), -1);
  state.visited.assign(left.size(), 0);
  for (std::int64_t i = 0; i < n; ++i) tryAugment(state, i, i + 1);
  pairing.partner.assign(left.size(), 0);
  for (std::int64_t j = 0; j < n; ++j) pairing.partner[state.match[j]] = j;
  return pairing;
}

Certificate certify(const std::vector<Point>& left, const std::vector<Point>& right,
                    const Pairing& pairing) {
  checkInstance(left, right);
  const auto n = static_cast<std::int64_t>(left.size());
  AugmentState state;
  state.adjacency.resize(left.size());
  for (std::int64_t i = 0; i < n; ++i)
    for (std::int64_t j = 0; j < n; ++j)
      if (distance(left[i], right[j]) > pairing.squared) state.adjacency[i].push_back(j);
  state.match.assign(right.size(), -1);
  state.visited.assign(left.size(), 0);
  for (std::int64_t i = 0; i < n; ++i) {
    if (tryAugment(state, i, i + 1)) continue;
    Certificate certificate;
    for (std::int64_t k = 0; k < n; ++k)
      if (state.visited[k] == i + 1) certificate.left.push_back(k);
    for (std::int64_t j = 0; j < n; ++j)
      if (state.match[j] == -1 || state.visited[state.match[j]] != i + 1)
        certificate.right.push_back(j);
    return certificate;
  }
  throw std::invalid_argument("the pairing is not optimal");
}

}  // namespace bottleneck_pairing
