// A maximum pairing in the implicit graph of pairs at squared distance at
// least a threshold, over a 2-d tree of the searched-to set, and the Hall
// bound that a pairing which is not perfect gives.
//
// Idea: augmenting paths whose neighbour enumeration is a tree query for a
// far, still-unvisited point (a free one first, which ends the path).  Three
// stages, each the cheapest for what is left: short depth-first searches
// within a small budget; Hopcroft-Karp phases, whose one breadth-first
// exploration serves many unpaired points; and, for the last few, one
// best-first search each, which stops at its first path.  Points used up by
// a search are marked unavailable in the tree and opened again from a log,
// so a search costs what it explores, not O(n).
//
// Cost: a phase or a search O(k log n) for the k points it explores, plus
// the tree's boundary work; memory O(n).
#pragma once

#include <cstdint>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

#include "bottleneck_pairing/point.hpp"
#include "kd_tree.hpp"

namespace bottleneck_pairing {

inline constexpr std::uint64_t kInfinity = std::numeric_limits<std::uint64_t>::max();

// A pairing of the searched-from set with the tree's points, and the scratch
// state of one augmenting search.
struct Matcher {
  const std::vector<Point>* from = nullptr;
  KdTree tree;
  std::vector<Index> partner;  // per point of `from`: tree position, or kNone
  std::vector<Index> owner;    // per tree position: index into `from`, or kNone
  std::uint64_t threshold = 0;  // every pair of the pairing is at least this
  std::vector<std::uint64_t> reach;  // per point of `from`: squared distance to its farthest partner
  std::vector<Index> order;    // points of `from`, most constrained first
  // Scratch of the current search.
  std::vector<std::uint8_t> entered;  // per point of `from`: entered
  std::vector<Index> layer;           // per point of `from`: its layer in a phase
  std::vector<Index> childrenBegin;   // per point of `from`: the range of `taken`
  std::vector<Index> childrenEnd;     //   that it took in a phase's breadth-first search
  std::vector<Index> cursor;          // per point of `from`: next of those to try
  std::vector<Index> layerPosition;   // per tree position: its place in its layer's tree
  std::vector<Index> via;             // per tree position: the point of `from` that took it
  std::vector<Index> reached;         // points of `from` entered, in order
  std::vector<Index> taken;           // tree positions used up
  std::vector<Index> path;            // the depth-first search's current path
  std::vector<Index> found;           // a query's answers
  std::priority_queue<std::pair<std::uint64_t, Index>> queue;  // a best-first search's frontier
};

// An empty pairing of `from` (which must outlive it) with the tree's points.
Matcher makeMatcher(const std::vector<Point>& from, KdTree tree);

void pair(Matcher& m, Index u, Index p);
void unpair(Matcher& m, Index u);

// Makes the pairing a maximum one at threshold t by augmenting paths, and
// returns how many points of `from` stay unpaired.  When some do, the marks of
// the final, failed exploration stay in place until reopen: `reached` and
// `taken` are then a union of alternating trees, one per unpaired point,
// with no edge at t leaving them.
std::size_t augmentAll(Matcher& m, std::uint64_t t);

// Opens again everything that a search entered or used up.
void reopen(Matcher& m);

// After augmentAll left `failures` points unpaired, with its marks in place:
// an upper bound on T*, below the threshold.  The entered points S have
// |S| - failures partners among the used-up points, so every perfect pairing
// gives at least `failures` points of S distinct partners outside.  Hence T*
// is at most the failures-th largest, over S, of the squared distance to the
// farthest point outside, and at most the failures-th largest, over the
// points outside, of the squared distance to the farthest point of S.
std::uint64_t hallBound(const Matcher& m, std::size_t failures);

// The smallest squared distance of a pair; the pairing must be perfect.
std::uint64_t smallestPair(const Matcher& m);

// Sets the threshold to t, dropping the pairs below it.
void raiseTo(Matcher& m, std::uint64_t t);

struct ProbeResult {
  bool perfect;
  std::uint64_t bound;    // when not perfect: T* is at most this
  std::size_t failures;   // points left unpaired at t
};

// Makes the pairing a maximum one at threshold t, and when it is not
// perfect, bounds T* by its Hall set.
ProbeResult probe(Matcher& m, std::uint64_t t);

}  // namespace bottleneck_pairing
