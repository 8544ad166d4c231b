// The largest value v for which the edges of value v or more, of a
// bipartite graph given as a list, hold a matching of k edges: the
// bottleneck of the best k-edge matching.  The Hall bound's tighter form
// asks it of the few edges that leave a closed alternating set.
//
// Idea: sort the edges by value, from the largest; whether the first L of
// them hold a matching of k edges only grows with L, so a binary search on
// L finds the fewest that do, and the last of those is v.  Each test is a
// greedy matching completed by augmenting paths (Kuhn's method), which
// stops once k edges are matched.
//
// Cost: O(E log E): the sort, and O(log E) tests of O(E) each, since a
// test whose searches would step along more than a fixed multiple of E
// edges gives the answer up (Kuhn's method alone is O(k E) at worst);
// memory O(E).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "kd_tree.hpp"

namespace bottleneck_pairing {

// An edge between point `a` of one side and point `b` of the other, each
// known by the caller's own numbering of its side.
struct ValuedEdge {
  std::uint64_t value;
  Index a, b;
};

// The bottleneck of the best matching of k edges among `edges`, or nothing
// when no k edges are pairwise disjoint, or when telling it would cost more
// than a bounded number of steps per edge.  Precondition: k >= 1.
std::optional<std::uint64_t> largestMatchingValue(std::vector<ValuedEdge> edges, std::size_t k);

}  // namespace bottleneck_pairing
