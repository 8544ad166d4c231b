#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "solver/cut_matching.hpp"

namespace {

using bottleneck_pairing::largestMatchingValue;
using bottleneck_pairing::ValuedEdge;

// Whether some k of the edges of value at least v are pairwise disjoint, by
// trying every subset.
bool holdsByEverySubset(const std::vector<ValuedEdge>& edges, std::size_t k, std::uint64_t v) {
  for (unsigned subset = 0; subset < (1u << edges.size()); ++subset) {
    if (static_cast<std::size_t>(__builtin_popcount(subset)) != k) continue;
    bool disjoint = true;
    for (std::size_t i = 0; i < edges.size() && disjoint; ++i) {
      if (!(subset >> i & 1)) continue;
      if (edges[i].value < v) disjoint = false;
      for (std::size_t j = i + 1; j < edges.size() && disjoint; ++j)
        if (subset >> j & 1) disjoint = edges[i].a != edges[j].a && edges[i].b != edges[j].b;
    }
    if (disjoint) return true;
  }
  return false;
}

std::optional<std::uint64_t> bySubsets(const std::vector<ValuedEdge>& edges, std::size_t k) {
  std::optional<std::uint64_t> best;
  for (const ValuedEdge& e : edges)
    if ((!best || e.value > *best) && holdsByEverySubset(edges, k, e.value)) best = e.value;
  return best;
}

// Seeded lists of up to 12 edges between up to 5 vertices a side, with
// sparse ids, repeated pairs and tied values common, against every subset.
TEST(CutMatching, AgreesWithEverySubset) {
  for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
    std::mt19937_64 random(seed);
    const auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    const unsigned sides = 1 + below(5);
    std::vector<ValuedEdge> edges(below(13));
    for (ValuedEdge& e : edges)
      e = {seed % 2 == 0 ? below(4) : random(), 1000 * below(sides), 7 + 3 * below(sides)};
    const std::size_t k = 1 + below(4);
    std::ostringstream context;
    context << "seed " << seed << ", k " << k << ":";
    for (const ValuedEdge& e : edges) context << " (" << e.a << " " << e.b << " " << e.value << ")";
    ASSERT_EQ(largestMatchingValue(edges, k), bySubsets(edges, k)) << context.str();
  }
}

// An augmenting path is needed: greedily, the best edge (1, 10) blocks both
// others, and the best pair of disjoint edges is (1, 11) with (2, 10).
TEST(CutMatching, FindsThePairingThatTheGreedyOneMisses) {
  const std::vector<ValuedEdge> edges{{9, 1, 10}, {5, 1, 11}, {4, 2, 10}};
  EXPECT_EQ(largestMatchingValue(edges, 1), 9u);
  EXPECT_EQ(largestMatchingValue(edges, 2), 4u);
  EXPECT_EQ(largestMatchingValue(edges, 3), std::nullopt);
}

}  // namespace
