// The bottleneck (max-min) pairing of two point sets, in memory linear in n.
//
// The graph is implicit: a pair is an edge when its squared distance is at
// least the threshold, and a 2-d tree over the searched-to set finds the
// still-unvisited far partners of a point without scanning (kd_tree.hpp).
//
// Idea: search down from above with one pairing that only grows.  No point
// can be paired farther than its farthest point of the other set, so the
// smallest such distance bounds T* from above; the first probe is there.  At
// each threshold t the matcher makes the pairing a maximum one (matcher.hpp).
// When it is not perfect, the Hall set of the points left unpaired bounds T*
// again, strictly below t and at an actual pair's squared distance, and the
// next probe is there.  A pairing valid at t stays valid at every lower
// threshold, so nothing is undone, and the first perfect pairing is optimal:
// its threshold is an upper bound that it attains.  Approaching from above
// also avoids the churn of a search from below, which frees again the many
// pairs that a low threshold left just above it.
//
// Cost: O(n log n) to build the trees and the first bound; each probe a few
// explorations of the graph, O(n log n) tree work each on typical inputs,
// and about log(unpaired points) probes.  Memory O(n).
#include <algorithm>
#include <cassert>
#include <limits>

#include "bottleneck_pairing/bottleneck_pairing.hpp"
#include "extent.hpp"
#include "kd_tree.hpp"
#include "matcher.hpp"

namespace bottleneck_pairing {
namespace {

// The smallest, over the points of `from`, of the squared distance to its
// farthest point of the tree.
std::uint64_t upperBound(const std::vector<Point>& from, const KdTree& tree) {
  std::uint64_t bound = kInfinity;
  for (Index u = 0; u < from.size(); ++u) {
    // Most points reach beyond the current bound: one cheap query settles them.
    if (bound != kInfinity && findFar(tree, from[u], bound, false) != kNone) continue;
    const Farthest f = farthest(tree, from[u], 0);
    bound = std::min(bound, f.squared);
  }
  return bound;
}

}  // namespace

Pairing solve(const std::vector<Point>& left, const std::vector<Point>& right) {
  checkInstance(left, right);
  if (left.size() >= kNone) throw InvalidInstance("too many points: " + std::to_string(left.size()));
  KdTree leftTree = buildKdTree(left);
  KdTree rightTree = buildKdTree(right);
  const std::uint64_t boundFromLeft = upperBound(left, rightTree);
  const std::uint64_t boundFromRight = upperBound(right, leftTree);
  // Search from the more constrained set: the one whose point sets the bound.
  const bool fromLeft = boundFromLeft <= boundFromRight;
  const std::size_t n = left.size();
  Matcher m = makeMatcher(fromLeft ? left : right, std::move(fromLeft ? rightTree : leftTree));
  { const KdTree unused = std::move(fromLeft ? leftTree : rightTree); }

  // Every probe is at an upper bound of T*, so the first perfect pairing is
  // optimal, and the pairing only grows from probe to probe.
  std::uint64_t t = std::min(boundFromLeft, boundFromRight);
  for (;;) {
    const ProbeResult result = probe(m, t);
    if (result.perfect) break;
    assert(result.bound < t);
    t = result.bound;
  }
  assert(smallestPair(m) == t);

  Pairing pairing;
  pairing.squared = static_cast<std::int64_t>(t);
  pairing.partner.resize(n);
  for (Index u = 0; u < n; ++u) {
    const Index other = m.tree.id[m.partner[u]];
    if (fromLeft)
      pairing.partner[u] = other;
    else
      pairing.partner[other] = u;
  }
  return pairing;
}

}  // namespace bottleneck_pairing
