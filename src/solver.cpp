// The bottleneck (max-min) pairing of two point sets, in memory linear in n.
//
// The graph is implicit: a pair is an edge when its squared distance is at
// least the threshold, and a 2-d tree over the searched-to set finds the
// still-unvisited far partners of a point without scanning (kd_tree.hpp).
//
// Idea: T* is the largest threshold with a perfect pairing.  An upper bound
// comes first: no point can be paired farther than its farthest point of the
// other set.  The search then probes thresholds between a feasible lower
// bound and that upper bound, warm-started: a pairing stays valid at every
// lower threshold, and only pairs that became too short are dropped when the
// threshold rises.  A successful probe raises the lower bound to the found
// pairing's own smallest pair.  A failed augmenting search proves a Hall set
// S: its neighbourhood is smaller than S, so T* is at most the largest
// squared distance from S to a point outside that neighbourhood.  Near T*,
// widest-augmenting-path searches from above finish the job, each one
// lowering the threshold exactly to the next value at which the pairing grows.
//
// Cost: O(n log n) memory-light preprocessing; each probe costs about one
// exploration of the graph (O(n log n) tree work); the number of probes is
// logarithmic in practice.  Memory O(n).
#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <queue>

#include "bottleneck_pairing/bottleneck_pairing.hpp"
#include "extent.hpp"
#include "kd_tree.hpp"
#include "matcher.hpp"

namespace bottleneck_pairing {
namespace {

// A threshold strictly above lo and at most hi, halfway in distance.
std::uint64_t between(std::uint64_t lo, std::uint64_t hi) {
  assert(lo < hi);
  const long double root = (std::sqrt(static_cast<long double>(lo)) + std::sqrt(static_cast<long double>(hi))) / 2;
  const long double square = root * root;
  auto t = static_cast<std::uint64_t>(std::min<long double>(square, static_cast<long double>(hi)));
  return std::clamp(t, lo + 1, hi);
}

// The smallest, over the points of `from`, of the squared distance to its
// farthest point of the tree; index of the point that attains it.
std::pair<std::uint64_t, Index> upperBound(const std::vector<Point>& from, const KdTree& tree) {
  std::uint64_t bound = kInfinity;
  Index where = 0;
  for (Index u = 0; u < from.size(); ++u) {
    // Most points reach beyond the current bound: one cheap query settles them.
    if (bound != kInfinity && findFar(tree, from[u], bound, false) != kNone) continue;
    const Farthest f = farthest(tree, from[u], 0);
    if (f.squared < bound) {
      bound = f.squared;
      where = u;
    }
  }
  return {bound, where};
}

}  // namespace

Pairing solve(const std::vector<Point>& left, const std::vector<Point>& right) {
  checkInstance(left, right);
  if (left.size() >= kNone) throw InvalidInstance("too many points: " + std::to_string(left.size()));
  KdTree leftTree = buildKdTree(left);
  KdTree rightTree = buildKdTree(right);
  const auto [boundFromLeft, l] = upperBound(left, rightTree);
  const auto [boundFromRight, r] = upperBound(right, leftTree);
  (void)l;
  (void)r;
  // Search from the more constrained set: the one whose point sets the bound.
  const bool fromLeft = boundFromLeft <= boundFromRight;
  std::uint64_t hi = std::min(boundFromLeft, boundFromRight);

  const std::size_t n = left.size();
  Matcher m = makeMatcher(fromLeft ? left : right, std::move(fromLeft ? rightTree : leftTree));
  { const KdTree unused = std::move(fromLeft ? leftTree : rightTree); }

  // lo is always feasible (every pair is at least 0); best holds a perfect
  // pairing at lo once one has been found.
  std::uint64_t lo = 0;
  std::vector<Index> best;
  while (lo < hi) {
    const std::uint64_t t = best.empty() && lo == 0 ? hi : between(lo, hi);
    const ProbeResult result = probe(m, t, lo);
    if (result.perfect) {
      lo = smallestPair(m);
      best = m.partner;
    } else {
      hi = result.bound;
    }
  }
  if (best.empty()) {
    const ProbeResult result = probe(m, lo, lo);
    assert(result.perfect);
    (void)result;
    best = m.partner;
  }

  Pairing pairing;
  pairing.squared = static_cast<std::int64_t>(lo);
  pairing.partner.resize(n);
  for (Index u = 0; u < n; ++u) {
    const Index other = m.tree.id[best[u]];
    if (fromLeft)
      pairing.partner[u] = other;
    else
      pairing.partner[other] = u;
  }
  return pairing;
}

}  // namespace bottleneck_pairing
