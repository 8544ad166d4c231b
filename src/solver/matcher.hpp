// A maximum pairing in the implicit graph of pairs at squared distance at
// least a threshold, over 2-d trees of both sets, and the Hall bound that a
// pairing which is not perfect gives.  Or, with the near relation (for
// pairs as short as possible), of pairs at squared distance at most the
// threshold: the same stages on the tree's near queries, where "far" below
// reads "near"; the far relation's walks against a level's convex hull
// become walks against the level's points themselves (takeNearFromAny),
// since the points near some point of a set are not those near its hull's
// vertices; the greedy pass takes the points in the tree's order, each the
// free point nearest it, with no guide; and the Hall bound takes its one
// direction from S by a nearest query per point.
//
// Idea: augmenting paths whose neighbour enumeration is a tree query for a
// far point.  Four stages, each the cheapest for what is left:
//  1. a greedy pass: each unpaired point takes a free far point, the one
//     nearest to where a solved sample says its neighbourhood pairs (see
//     setGuide), or else the most constrained one;
//  2. short depth-first searches within a small budget of steps, and of
//     tree queries in all;
//  3. push-relabel while more than a couple of points are unpaired: the
//     tree side carries distance labels (a lower bound on the alternating
//     distance to a free tree point), each tree box its smallest label, so
//     "the far point of smallest label" is one branch-and-bound query; a
//     point takes it, freeing its old partner, whose turn comes next.  A
//     global relabel, one backward breadth-first search from every free
//     tree point over the tree of the searched-from set, makes the labels
//     exact again; it runs a level at a time, and the points far from some
//     point of a level are those far from some vertex of the level's convex
//     hull, so one walk of the tree against those vertices serves the
//     whole level.  Points it never reaches have no augmenting path: dead.  Many
//     paths share one relabel, where a search per path, or a layered phase,
//     would explore the whole graph again for each of the few paths that
//     squeeze through a near-tight cut.  Where paths are long, a freed
//     partner that could only climb to a higher label waits for the next
//     relabel rather than wander on stale labels.  After a few relabels,
//     once some point is dead, the stage stops: the dead points already
//     bound T*; the rest wait for the next threshold;
//  4. the dead points' closed alternating set is marked in one such level
//     search, and the last one or two live points get a best-first search
//     each, which goes deep at once where paths are long; one that runs
//     long is done again by levels, as a relabel walks them, at a tenth of
//     the cost per point.  The marks are what the Hall bound and the
//     certificate read.
// Apart from these, augmentWidest grows a pairing by one pair as far apart
// as it can be, by a search in the order of the values paths can reach:
// from a maximum pairing at a threshold with a few points unpaired, a few
// such searches give T* and its pairing without a threshold to probe.
// Points used up by a search are marked unavailable in the tree and opened
// again from a log (or, after a bulk search, by recounting the tree).  A
// failed augment bounds T* by Hall's condition on the closed set, and
// more tightly by the best matching of the pairs that cross its cut.
//
// Cost: a global relabel or a closed-set search O(k + h b) for the k points
// it reaches, the hull's h vertices and the b boxes they straddle (near:
// the boxes that the reached points' disks meet, a list per box); a push
// O(log n) plus the boxes its query straddles; a widest search about a
// relabel's work and one farthest pair per value it passes (near: a
// relabel's work, and a nearest query, bounded, per point it reaches and
// per pair it takes beyond the current value); the cut's matching
// O(E log E) for the E pairs it collects; memory O(n).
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

// Counts of the work done, for the benchmark's anatomy of a solve.
struct MatcherWork {
  std::size_t greedyPairs = 0;
  std::size_t depthFirstSearches = 0;
  std::size_t pushes = 0;
  std::size_t relabels = 0;          // global relabels
  std::size_t relabelled = 0;        // points of `from` that they reached, in all
  std::size_t gaps = 0;              // labels left empty by pushes, above which all is dead
  std::size_t bestFirstSearches = 0;
  std::size_t levelSearches = 0;     // best-first searches that ran long, done again by levels
  std::size_t widestSearches = 0;
  std::size_t explored = 0;          // points of `from` entered by the searches
};

// A pairing of the searched-from set with the tree's points, of which there
// are at least as many: "perfect" means every point of `from` is paired,
// and tree points may stay free.  Invariants:
// partner and owner are inverse where set; a tree point is free in the tree
// exactly when it has no owner; outside augment, no search marks are set
// except those of a failed augment's closed set, until reopen.
//
// A pair "meets" a threshold t when it counts there in the relation R: at
// squared distance >= t (far) or <= t (near).  The worst pair is the one
// that sets a pairing's value: its shortest (far) or its longest (near).
template <Relation R = Relation::far>
class Matcher {
 public:
  // An empty pairing of the points of `fromTree` with those of `tree`.
  // Points of either set are known by their positions in their own tree,
  // so that work on nearby points touches nearby memory; the trees' `id`
  // gives the caller's index.  `treeHull`, the hull of the tree's points
  // or nothing, serves only the order in which points are searched from.
  Matcher(KdTree tree, KdTree fromTree, const std::vector<Point>& treeHull = {});

  Index size() const { return static_cast<Index>(partner_.size()); }
  const KdTree& tree() const { return tree_; }
  const KdTree& fromTree() const { return fromTree_; }
  // The tree position paired with u, or kNone.
  Index partnerOf(Index u) const { return partner_[u]; }
  // How many pairs do not meet t.
  std::size_t countPairsFailing(std::uint64_t t) const;
  const MatcherWork& work() const { return work_; }

  void pair(Index u, Index p);
  // Where each point of `from` should look for a partner first: the greedy
  // stage then takes the free far point nearest to it, instead of the most
  // constrained one.  From a solved sample, this carries the sample's
  // global plan (which groups pair with which) over to the whole set.
  // `index` gives, by each point's position in fromTree, its place in
  // `points`.
  void setGuide(std::vector<Point> points, const std::vector<Index>& index);
  // Drops every pair that does not meet t.
  void dropPairsFailing(std::uint64_t t);
  // The squared distance of the worst pair: kInfinity (far) or 0 (near)
  // when there is none.
  std::uint64_t worstPair() const;
  // The pairing, to restore it later with restore().
  std::vector<Index> partners() const { return partner_; }
  void restore(const std::vector<Index>& partners);

  // Grows the pairing at threshold t, which every pair must already meet,
  // and returns how many points of `from` it proved to have no augmenting
  // path: 0 when the pairing is perfect.  Otherwise the pairing is a
  // maximum one, or, when many points compete for few partners, it may
  // leave other points unpaired too, whose paths the next, lower threshold
  // serves.  The marks of the failed explorations stay in place until
  // reopen: closedSet() and the unavailable tree points are then a union of
  // alternating trees, one per failed point, with no edge at t leaving them.
  std::size_t augment(std::uint64_t t);
  // Flips a widest augmenting path and returns its value: over every
  // alternating path from an unpaired point of `from` to a free tree point,
  // the largest smallest squared distance of the pairs it makes, where a
  // pair at `cap` or more counts as `cap` (near: the smallest largest, a
  // pair at `cap` or less counting as `cap`).  With every pair of the
  // pairing meeting `cap`, and no pairing with one pair more doing so, the
  // result is a pairing with one pair more whose worst pair is as good as
  // it can be, the returned value.  (Take an optimal
  // larger pairing M*: the augmenting path in the symmetric difference uses
  // pairs of M* only, and flipping it keeps the rest.)  The condition then
  // holds again at the returned value, so a maximum pairing at a threshold
  // with k points unpaired reaches T* in k calls, each one search.
  std::uint64_t augmentWidest(std::uint64_t cap);
  // How many points of `from` are unpaired.
  std::size_t unpaired() const;
  // Opens again everything that a search entered or used up.
  void reopen();
  // After augment: the points of `from` in the failed explorations.
  const std::vector<Index>& closedSet() const { return reached_; }

  // After augment returned `failures`, with its marks in place:
  // an upper bound on T*, below the threshold (near: a lower bound on T*,
  // above it, from the first direction below, with "nearest" for
  // "farthest").  The entered points S have
  // |S| - failures partners among the used-up points, so every perfect
  // pairing gives at least `failures` points of S distinct partners outside.
  // Both directions below rest on that alone, so they hold as well when the
  // tree has more points than `from` and some stay free.
  // Hence T* is at most the failures-th largest, over S, of the squared
  // distance to the farthest point outside, and at most the failures-th
  // largest, over the points outside, of the squared distance to the
  // farthest point of S.
  // And tighter: every perfect pairing pairs `failures` points of S outside
  // with distinct partners, so the pairs that cross the cut hold a matching
  // of that many pairs, all at T* or more.
  std::uint64_t hallBound(std::size_t failures) const;

 private:
  // A point and its squared reach to the other side of the cut.
  using Reach = std::pair<std::uint64_t, Index>;
  std::uint64_t cutBound(std::size_t failures, std::uint64_t bound, const std::vector<Reach>& candidates) const;
  void enter(Index u);
  void take(Index p);
  void unpairFrom(Index u);
  void flipPath(Index p);
  Index farPartner(Index u, std::uint64_t t) const;
  void pairGreedily(std::uint64_t t);
  std::size_t searchDepthFirst(Index root, std::uint64_t t, std::size_t budget);
  void reopenSince(std::size_t reachedFrom, std::size_t takenFrom);
  enum class Search { found, failed, overBudget };
  Search searchBestFirst(Index root, std::uint64_t t, std::size_t budget);
  bool searchByLevels(Index root, std::uint64_t t);
  Index takeLevel(std::size_t head, std::size_t stop, std::uint64_t t);
  bool pushRelabel(std::uint64_t t);
  // Returns how many dead unpaired points it started from.
  std::size_t exploreFromDead(std::uint64_t t);
  // What a global relabel reached: how many points of `from`, and the
  // label at which it reached the farthest live unpaired point, about twice
  // the pushes that point's path takes.
  struct Relabelled {
    std::size_t reached = 0;
    Index deepest = 0;
  };
  Relabelled globalRelabel(std::uint64_t t, bool keepOld);
  std::uint64_t augmentNearest(std::uint64_t cap);
  // A level of a widest search: a range of reached_ and the value it was
  // searched from at, which some point of the range meets with each tree
  // point it took.
  struct WidestLevel {
    std::size_t begin, end;
    std::uint64_t value;
  };
  Index spreadFrom(std::size_t head, std::uint64_t value, std::vector<WidestLevel>& levels,
                   std::vector<Index>& takenBy);
  void linkPath(Index end, const std::vector<WidestLevel>& levels, const std::vector<Index>& takenBy);
  std::uint64_t nearHallBound(std::size_t failures) const;
  Point point(Index u) const { return {fromTree_.x[u], fromTree_.y[u]}; }
  std::uint64_t reach(Index u) const;

  KdTree tree_;                   // the searched-to set
  KdTree fromTree_;               // the searched-from set, for backward searches
  std::vector<Index> partner_;    // per position in fromTree_: tree position, or kNone
  std::vector<Index> owner_;      // per tree position: index into `from`, or kNone
  std::vector<Index> order_;      // points of `from`, most constrained first
  std::vector<Point> guidePoints_;  // where points of `from` look first ...
  std::vector<Index> guideIndex_;   // ... per point, a place in guidePoints_; or empty
  // Scratch of the current search.
  std::vector<std::uint8_t> entered_;  // per point of `from`: entered
  std::vector<std::uint8_t> dead_;     // per point of `from`: no augmenting path at this threshold
  std::vector<Index> via_;             // per tree position: the point of `from` that took it
  std::vector<Index> reached_;         // points of `from` entered, in order
  std::vector<Index> taken_;           // tree positions used up
  std::vector<Index> path_;            // the depth-first search's current path
  std::vector<Index> found_;           // a query's answers
  // Push-relabel: an unpaired point to serve, and the label of the tree
  // point it was just displaced from, or kNone when no push displaced it.
  struct Active {
    Index point;
    Index lost;
  };
  std::vector<Active> active_;         // served last first
  std::priority_queue<std::pair<std::uint64_t, Index>> queue_;  // a best-first search's frontier
  bool takenInBulk_ = false;            // whether takeFar marked tree points since the last reopen
  MatcherWork work_;
};

}  // namespace bottleneck_pairing
