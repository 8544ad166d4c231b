// A 2-d tree over a fixed point set that answers "far" queries among the
// points still available, for matching in the implicit graph where a pair is
// an edge when its squared distance is at least a threshold.
//
// Idea: a balanced tree over the points in one array (median splits on the
// wider side, implicit heap layout), each node with its bounding box and two
// counts: points still available, and available points that are also free
// (unmatched).  A query prunes every node with nothing left in it, and every
// box that lies wholly inside the disk of points too close to the query; a box
// wholly outside that disk is entered without any further distance test.
// Small nodes whose points run aslant, along a curve or a line, also carry a
// box turned along them (Slab), which the same tests consult when the
// axis-parallel box cannot settle them: without it, a disk whose edge runs
// beside a curve straddles about the square root of the curve's boxes.
//
// Squared distances from a query point to a box corner can exceed the points'
// own range, so box bounds are unsigned 64-bit: with every point-to-point
// squared distance at most 2^63 - 1, each coordinate difference is at most
// 3037000499, and twice its square still fits.
//
// The point queries take the relation a pair must have to the threshold as
// a template argument: far (squared distance >= t, for pairs as long as
// possible) by default, or near (<= t, for pairs as short as possible),
// where their "far" reads "near", "farthest" reads "nearest" and the roles
// of a box's nearest and farthest corners swap.  One body serves both, so
// both prune alike.
//
// Cost: O(n log n) to build, O(n) memory; an availability change O(log n);
// a query O(log n) plus the boxes that straddle the disk's boundary; a
// farthest pair the pairs of boxes that may reach as far as it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "bottleneck_pairing/point.hpp"

namespace bottleneck_pairing {

using Index = std::uint32_t;
inline constexpr Index kNone = ~Index{0};

// How a pair must stand to a threshold t to count: far, at squared
// distance >= t, or near, at squared distance <= t.
enum class Relation { far, near };

// Whether a pair at squared distance d counts at threshold t.
template <Relation R>
constexpr bool counts(std::uint64_t d, std::uint64_t t) {
  return R == Relation::far ? d >= t : d <= t;
}

struct KdNode {
  std::int64_t minX, maxX, minY, maxY;
  Index available;      // points in the box still available
  Index availableFree;  // of those, the free ones
  Index minLabel;       // the smallest label of a point in the box
  bool turned;          // whether the node's slab bounds it more tightly
};

// A second bound on a node's points: the box turned along the direction
// (dx, dy), uMin <= dx x + dy y <= uMax and vMin <= dx y - dy x <= vMax, in
// coordinates relative to the tree's origin.  Points along a curve fill an
// axis-parallel box only along its diagonal when the curve runs aslant, so
// the box's corners stand off the curve by about the box's size; wherever
// the edge of a query's disk runs beside the curve, a long stretch of boxes
// then straddles it and every query degrades towards a scan.  Turned along
// the node's main direction, the box is only as thick as the curve bends.
struct Slab {
  std::int32_t dx = 0, dy = 0;
  std::int64_t uMin = 0, uMax = 0, vMin = 0, vMax = 0;
};

struct KdTree {
  // Points in tree order; id[p] is the caller's index of the point at position p.
  std::vector<std::int64_t> x, y;
  std::vector<Index> id;
  std::vector<std::uint8_t> available, isFree;
  // Per position, a label that lowestFar minimises; empty until setLabels.
  std::vector<Index> label;
  std::vector<KdNode> nodes;  // node k has children 2k+1 and 2k+2
  // Per node, its slab where `turned`; empty when the points span too wide
  // a range for the slabs' exact arithmetic.
  std::vector<Slab> slabs;
  Point origin{0, 0};
  Index size = 0;
};

// |a - b| without overflow, for coordinates of one instance.
inline std::uint64_t gap(std::int64_t a, std::int64_t b) {
  return a > b ? static_cast<std::uint64_t>(a - b) : static_cast<std::uint64_t>(b - a);
}

// The squared distance from a to the farthest corner of a box: an upper
// bound, in O(1), on how far any point of the box is from a.  Box bounds
// are unsigned: see the header comment.  Inline: every query calls it once
// per box it tests.
inline std::uint64_t maxSquared(const KdNode& box, const Point& a) {
  const std::uint64_t dx = std::max(gap(a.x, box.minX), gap(a.x, box.maxX));
  const std::uint64_t dy = std::max(gap(a.y, box.minY), gap(a.y, box.maxY));
  return dx * dx + dy * dy;
}

// The squared distance between the farthest corners of two boxes: how far
// apart any point of one may be from any point of the other.
inline std::uint64_t maxSquared(const KdNode& p, const KdNode& q) {
  const std::uint64_t dx = std::max(gap(p.maxX, q.minX), gap(q.maxX, p.minX));
  const std::uint64_t dy = std::max(gap(p.maxY, q.minY), gap(q.maxY, p.minY));
  return dx * dx + dy * dy;
}

// Builds the tree with every point available and free.
KdTree buildKdTree(std::span<const Point> points);

// Position of the available point p of the tree (free ones only when
// freeOnly) with squared distance >= threshold from a, or kNone.
template <Relation R = Relation::far>
Index findFar(const KdTree& tree, const Point& a, std::uint64_t threshold, bool freeOnly);

// Appends to out the position of every available point at squared distance
// >= threshold from a.
template <Relation R = Relation::far>
void collectFar(const KdTree& tree, const Point& a, std::uint64_t threshold,
                std::vector<Index>& out);

// collectFar, and makes the points it appends unavailable, updating the
// counts on the way back up the tree instead of once per point.  Leaves the
// counts below a box it emptied as they were (nothing reaches them through
// an empty box), so the tree's only way back is makeAllAvailable.
template <Relation R = Relation::far>
void takeFar(KdTree& tree, const Point& a, std::uint64_t threshold, std::vector<Index>& out);

// takeFar for every point of `sources` at once: takes each available point
// at squared distance >= threshold from at least one of them.  One walk of
// the tree, each box tested against every source still active there (a
// source near all of a box is dropped below it, and so is one that another
// source outreaches at every point of the box); meant for the hull of a
// larger set, whose farthest point from anywhere is a hull vertex.
void takeFarFromAny(KdTree& tree, const std::vector<Point>& sources, std::uint64_t threshold,
                    std::vector<Index>& out);

// takeFar<Relation::near> for every point of `from` at the positions
// `sources` at once: takes each available point at squared distance <=
// threshold from at least one of them.  One walk of the tree, each box
// tested against the sources whose near disks meet it (a box inside one is
// taken whole): a query per source would descend the tree's top again for
// each and scan each leaf once per source whose disk meets it, where the
// walk scans it once, against those.  Memory: one copy of the sources'
// points, which each box reorders in place.
void takeNearFromAny(KdTree& tree, const KdTree& from, std::span<const Index> sources, std::uint64_t threshold,
                     std::vector<Index>& out);

struct Farthest {
  Index position = kNone;
  std::uint64_t squared = 0;
};

// For forEachFarthest: which positions ask, the least value that still
// counts (which may only grow), and where each value goes.
struct FarthestVisitor {
  std::function<bool(Index)> picks;
  std::function<std::uint64_t()> floor;
  std::function<void(Index, std::uint64_t)> visit;
};

// Calls visitor.visit(p, d) for each position p of `tree` that
// visitor.picks, where d is the squared distance from the point at p to
// its farthest point of `sources` (a hull's vertices, of the other set),
// when d is at least visitor.floor().  One walk of the tree, each box
// tested against the sources that may be farthest from some point of it,
// as takeFarFromAny does, and a box from which no source reaches the
// floor skipped: along a curve, a leaf keeps only the few vertices near
// its antipodes, where a query per point would descend the sources' tree.
void forEachFarthest(const KdTree& tree, const std::vector<Point>& sources, const FarthestVisitor& visitor);

// The available point farthest from a, among those at squared distance >= floor;
// position kNone when there is none.  Near: the nearest, among those at
// squared distance <= floor.
template <Relation R = Relation::far>
Farthest farthest(const KdTree& tree, const Point& a, std::uint64_t floor);

// The farthest pair of available points, one of each tree, among pairs at
// squared distance >= floor; positions kNone when there is none.  The trees
// hold the two sides of one instance, whose cross distances fit in 64 bits.
// A walk of pairs of boxes, the pair that may reach farther first, pruning
// a pair when no two of its points can reach the best so far.
struct FarthestPair {
  Index a = kNone, b = kNone;
  std::uint64_t squared = 0;
};
FarthestPair farthestPair(const KdTree& a, const KdTree& b, std::uint64_t floor);

// The two smallest labels among all points (available or not) at squared
// distance >= threshold from a, and the position of one point with the
// smallest; kNone for a label or position that does not exist.  Labels of
// kNone count as absent.  Without `second`, `second` is left kNone and the
// query prunes harder.
struct Lowest {
  Index position = kNone;
  Index first = kNone;
  Index second = kNone;
};
template <Relation R = Relation::far>
Lowest lowestFar(const KdTree& tree, const Point& a, std::uint64_t threshold, bool second = true);

// The guide's query, for a heuristic's preference only: its distances to q
// are exact, in 64 bits where q and the tree fit in a box whose squared
// distances do, else in 128, since two points of one set may be too far
// apart for 64.
// The position of an available free point at squared distance >= threshold
// from a that lies near q, or kNone when there is none: the nearest one in
// the first leaf, nearest boxes first, that holds any.  Costs about what
// findFar does, where the nearest of all would cost a search around q.
template <Relation R = Relation::far>
Index nearFreeFar(const KdTree& tree, const Point& a, std::uint64_t threshold, const Point& q);

// Gives every point a label (tree.label, by position) and brings each box's
// smallest label up to date, in O(n).
void setLabels(KdTree& tree, std::vector<Index> labels);
// Changes one point's label, in O(leaf size + log n).
void setLabel(KdTree& tree, Index position, Index label);

// Makes every point available again, in O(n): cheaper than one setAvailable
// per point once a search has used up most of the tree.
void makeAllAvailable(KdTree& tree);
// Brings every count up to date with the points' availability and free
// state, in O(n): the way back from takeFar or takeFarFromAny while other
// points that they took stay taken.
void recountAll(KdTree& tree);
// Makes every point unavailable, in O(n).
void makeNoneAvailable(KdTree& tree);
// Makes the points at `positions` available again, which must include every
// point that takeFar or takeFarFromAny took since the counts were last
// whole (the counts below a box they emptied are recounted only through
// these points' paths): O(k (log n + leaf size)) for k positions, for
// searches that used up a small part of the tree.
void makeAvailableAgain(KdTree& tree, const std::vector<Index>& positions);

// Changes the availability or the free state of the point at a position,
// keeping every count on its path up to date.
void setAvailable(KdTree& tree, Index position, bool available);
void setFree(KdTree& tree, Index position, bool isFree);

// The squared distance from a to the point at a position.
inline std::uint64_t squaredTo(const KdTree& tree, const Point& a, Index position) {
  const std::int64_t dx = a.x - tree.x[position];
  const std::int64_t dy = a.y - tree.y[position];
  return static_cast<std::uint64_t>(dx * dx + dy * dy);
}

// Asks the processor to start loading the coordinates of the point at a
// position, which will be read soon.  A search's next level is the partners
// of the points it reached, scattered over arrays far larger than the cache
// at a million points; loading them while the rest of the level is gathered
// hides most of the wait when the level's hull reads them.
inline void prefetchPoint(const KdTree& tree, Index position) {
  __builtin_prefetch(&tree.x[position]);
  __builtin_prefetch(&tree.y[position]);
}

}  // namespace bottleneck_pairing
