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
#include <random>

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

// An estimate of T* for a large instance, from a random twentieth of each
// set: on clustered inputs it lands within a fraction of a percent of T*,
// where the farthest-partner bound may be twice too high.  It tends to fall
// short on smooth inputs, whose optimum grows with n, and a sample too small
// is not worth its probe: kInfinity below 40 000 points.
std::uint64_t estimate(const std::vector<Point>& left, const std::vector<Point>& right) {
  constexpr std::size_t kSampleFrom = 40000;
  if (left.size() < kSampleFrom) return kInfinity;
  const std::size_t m = left.size() / 20;
  std::mt19937_64 random(left.size());
  const auto sample = [&](const std::vector<Point>& points) {
    // The first m of a partial Fisher-Yates shuffle of the indices.
    std::vector<Index> index(points.size());
    for (Index i = 0; i < index.size(); ++i) index[i] = i;
    std::vector<Point> chosen(m);
    for (std::size_t k = 0; k < m; ++k) {
      std::swap(index[k], index[k + random() % (index.size() - k)]);
      chosen[k] = points[index[k]];
    }
    return chosen;
  };
  const std::vector<Point> sampleLeft = sample(left);
  const std::vector<Point> sampleRight = sample(right);
  return static_cast<std::uint64_t>(solve(sampleLeft, sampleRight).squared);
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

  // After the first failed probe every probe is at an upper bound of T*, so
  // the first perfect pairing after it is optimal, and the pairing only grows
  // from probe to probe.  The first probe is just above an estimate when
  // there is one: if the estimate was low after all, the search starts over
  // from the farthest-partner bound, which is always an upper bound.
  const std::uint64_t upper = std::min(boundFromLeft, boundFromRight);
  const std::uint64_t guess = estimate(left, right);
  std::uint64_t t = guess < upper ? std::min(guess + guess / 50, upper) : upper;
  bool bounded = t == upper;  // whether t is known to be at least T*
  for (;;) {
    const ProbeResult result = probe(m, t);
    if (result.perfect) {
      if (bounded) break;
      // Start over from nothing: pairs made without regard to the most
      // constrained points would only stand in their way.
      raiseTo(m, kInfinity);
      t = upper;
      bounded = true;
      continue;
    }
    assert(result.bound < t);
    t = result.bound;
    bounded = true;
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
