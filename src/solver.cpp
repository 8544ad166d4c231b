// The bottleneck (max-min) pairing of two point sets, in memory linear in n.
//
// The graph is implicit: a pair is an edge when its squared distance is at
// least the threshold, and a 2-d tree over the searched-to set finds the
// still-unvisited far partners of a point without scanning (kd_tree.hpp).
//
// Idea: close in on T* from both sides with one pairing that is kept from
// probe to probe.  No point can be paired farther than its farthest point of
// the other set, so the smallest such distance bounds T* from above; the
// first probe is there.  At each threshold t the matcher makes the pairing a
// maximum one (matcher.hpp).  A perfect pairing raises the lower bound to its
// own smallest pair; otherwise the Hall set of the points left unpaired
// lowers the upper bound, strictly below t, to an actual pair's squared
// distance.  A pairing stays valid at every lower threshold, and going up
// only the pairs that became too short are dropped.  With few points left
// unpaired the next probe is at the new upper bound itself, which is then
// nearly always T*; with many, halfway (in distance) between the bounds.
//
// Cost: O(n log n) to build the trees and the first bound; each probe a few
// explorations of the graph, O(n log n) tree work each on typical inputs;
// a handful of probes on smooth inputs, a few dozen on clustered ones.
// Memory O(n).
#include <algorithm>
#include <cmath>
#include <cassert>
#include <limits>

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
  const auto t = static_cast<std::uint64_t>(std::min<long double>(root * root, static_cast<long double>(hi)));
  return std::clamp(t, lo + 1, hi);
}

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

  // lo always admits a perfect pairing (best, once one is found); T* <= hi.
  std::uint64_t lo = 0;
  std::uint64_t hi = std::min(boundFromLeft, boundFromRight);
  std::vector<Index> best;
  std::uint64_t t = hi;
  // With few points left unpaired the Hall bound is tight and the next probe
  // goes straight to it; with many it is loose, and halving the gap between
  // the bounds gets there in fewer probes.
  const std::size_t few = std::max<std::size_t>(4, n / 100);
  for (;;) {
    const ProbeResult result = probe(m, t, lo);
    if (result.perfect) {
      lo = smallestPair(m);
      best = m.partner;
    } else {
      hi = result.bound;
    }
    if (lo >= hi) break;
    t = !result.perfect && result.failures <= few ? hi : between(lo, hi);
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
