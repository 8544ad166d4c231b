// Augmenting searches in the implicit graph of pairs at squared distance at
// least a threshold, over a 2-d tree of the searched-to set.
//
// Idea: depth-first augmenting search (Kuhn's method) whose neighbour
// enumeration is a tree query for a far, still-unvisited point; a free far
// partner, when one exists, is taken first, which keeps most paths short.
// Points used up by a search are marked unavailable in the tree and opened
// again from a log, so a search costs what it explores, not O(n).
//
// Cost: one search O(k log n) for k points explored (plus the tree's
// boundary work); memory O(n).
#pragma once

#include <cstdint>
#include <limits>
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
  std::vector<std::uint8_t> entered;  // per point of `from`: entered by the current search
  std::vector<Index> reached;         // points of `from` the current search entered
  std::vector<Index> taken;           // tree positions the current search used up
  struct Step {
    Index left;
    Index right;
  };
  std::vector<Step> path;
};

// An empty pairing of `from` (which must outlive it) with the tree's points.
Matcher makeMatcher(const std::vector<Point>& from, KdTree tree);

void pair(Matcher& m, Index u, Index p);
void unpair(Matcher& m, Index u);

// Depth-first search for an augmenting path from the free point root, at
// squared distance >= t; applies it on success.  The search's marks stay
// until reopen, so that a failed search can be inspected.
bool augment(Matcher& m, Index root, std::uint64_t t);

// Ends a search: everything it entered or used up is open again.
void reopen(Matcher& m);

// After a failed search: the largest squared distance from a point it
// entered to a tree point it did not use up, and at least floor.  The
// entered points S have fewer partners at the threshold than |S|, so every
// perfect pairing gives one of them a partner outside, no farther than this.
std::uint64_t hallBound(const Matcher& m, std::uint64_t floor);

// The smallest squared distance of a pair; the pairing must be perfect.
std::uint64_t smallestPair(const Matcher& m);

// Sets the threshold to t, dropping the pairs below it.
void raiseTo(Matcher& m, std::uint64_t t);

struct ProbeResult {
  bool perfect;
  std::uint64_t bound;  // after a failure: T* is at most this
};

// Completes the pairing at threshold t, or stops at the first failed search.
ProbeResult probe(Matcher& m, std::uint64_t t, std::uint64_t floor);

}  // namespace bottleneck_pairing
