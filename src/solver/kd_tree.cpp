#include "kd_tree.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#include "extent.hpp"

namespace bottleneck_pairing {
namespace {

// Points per leaf.  A query's cost is mostly the boxes whose bounds it
// tests on the way to the leaves that its disk's edge straddles, a few
// hundred instructions each, where a point of a leaf costs one distance.
// Along a curve the edge of a far disk runs beside the curve near the
// antipode, tangent to it where the farthest point lies, and straddles a
// long run of leaves: fewer, larger leaves pay there, and they leave fewer
// nodes to hold.  Twice this costs more where a query ends within a leaf
// or two.
constexpr Index kLeafSize = 32;
// Deep enough for any tree of up to 2^32 points: each level pushes at most
// one pending sibling.
constexpr std::size_t kStackDepth = 96;

// Coordinates relative to the origin stay below this in magnitude wherever
// slabs are used, so that dx x + dy y fits in 64 bits and its square in 128.
constexpr std::uint64_t kSlabReach = std::uint64_t{1} << 35;
// The slab's direction (dx, dy) has length about this.
constexpr double kSlabScale = 4096;
// Only nodes up to this many points get a slab: the many small boxes are
// where a curve's straddling boxes cost, and the few large ones cost little.
constexpr Index kSlabLargest = 512;

struct Range {
  Index node, lo, hi;
};

bool isLeaf(const Range& r) { return r.hi - r.lo <= kLeafSize; }
Index middle(const Range& r) { return r.lo + (r.hi - r.lo) / 2; }
Range lowChild(const Range& r) { return {2 * r.node + 1, r.lo, middle(r)}; }
Range highChild(const Range& r) { return {2 * r.node + 2, middle(r), r.hi}; }

}  // namespace

namespace {

// Squared distance between a point of the tree's box and one of the other
// set: within the bounds of the header comment.
std::uint64_t distanceSquared(const Point& a, const Point& b) {
  const std::uint64_t dx = gap(a.x, b.x), dy = gap(a.y, b.y);
  return dx * dx + dy * dy;
}

// Squared distance from a to the nearest point of the box.
std::uint64_t minSquared(const KdNode& box, const Point& a) {
  const std::uint64_t dx = a.x < box.minX ? gap(a.x, box.minX) : a.x > box.maxX ? gap(a.x, box.maxX) : 0;
  const std::uint64_t dy = a.y < box.minY ? gap(a.y, box.minY) : a.y > box.maxY ? gap(a.y, box.maxY) : 0;
  return dx * dx + dy * dy;
}

// A query point in the slabs' coordinates, or `on` false where the slabs'
// arithmetic would not be exact for it.
struct SlabQuery {
  bool on = false;
  std::int64_t x = 0, y = 0;
  SlabQuery(const KdTree& tree, const Point& a) : SlabQuery(tree, __int128{a.x}, __int128{a.y}) {}
  // The same for a place given in 128 bits, which may lie just beyond the
  // 64-bit range (a slab's corner rounded outwards from points at its edge).
  SlabQuery(const KdTree& tree, __int128 ax, __int128 ay) {
    if (tree.slabs.empty()) return;
    const __int128 ex = ax - tree.origin.x, ey = ay - tree.origin.y;
    const auto reach = static_cast<__int128>(kSlabReach);
    if (ex <= -reach || ex >= reach || ey <= -reach || ey >= reach) return;
    on = true;
    x = static_cast<std::int64_t>(ex);
    y = static_cast<std::int64_t>(ey);
  }
};

using Wide = unsigned __int128;

// The query in a slab's frame.  Squared distances there are scaled by
// dx^2 + dy^2, so the threshold is scaled alike.
struct InFrame {
  std::int64_t u, v;
  Wide scaled;  // the threshold times dx^2 + dy^2
};

InFrame inFrame(const Slab& s, const SlabQuery& q, std::uint64_t t) {
  const auto norm = static_cast<std::uint64_t>(std::int64_t{s.dx} * s.dx + std::int64_t{s.dy} * s.dy);
  return {s.dx * q.x + s.dy * q.y, s.dx * q.y - s.dy * q.x, static_cast<Wide>(t) * norm};
}

// Whether every point of node k is at squared distance < t from the query.
bool slabNear(const KdTree& tree, const KdNode& node, Index k, const SlabQuery& q, std::uint64_t t) {
  if (!node.turned || !q.on) return false;
  const Slab& s = tree.slabs[k];
  const InFrame f = inFrame(s, q, t);
  const Wide du = std::max(gap(f.u, s.uMin), gap(f.u, s.uMax)), dv = std::max(gap(f.v, s.vMin), gap(f.v, s.vMax));
  return du * du + dv * dv < f.scaled;
}

// Whether every point of node k is at squared distance >= t from the query.
bool slabFar(const KdTree& tree, const KdNode& node, Index k, const SlabQuery& q, std::uint64_t t) {
  if (!node.turned || !q.on) return false;
  const Slab& s = tree.slabs[k];
  const InFrame f = inFrame(s, q, t);
  const Wide du = f.u < s.uMin ? gap(f.u, s.uMin) : f.u > s.uMax ? gap(f.u, s.uMax) : 0;
  const Wide dv = f.v < s.vMin ? gap(f.v, s.vMin) : f.v > s.vMax ? gap(f.v, s.vMax) : 0;
  return du * du + dv * dv >= f.scaled;
}

// A relation's tests of a box against a query point a at threshold t.
// reach: the squared distance of the box's most promising place, its
// farthest corner for far, its nearest point for near, so that no point
// of the box counts when the reach does not; least: the other end, so
// that every point counts when it does.  The slab tests say the same of
// the turned box: near at t is "not far at t + 1", and the reverse.
template <Relation R>
struct BoxTests {
  static std::uint64_t reach(const KdNode& box, const Point& a) {
    return R == Relation::far ? maxSquared(box, a) : minSquared(box, a);
  }
  static std::uint64_t least(const KdNode& box, const Point& a) {
    return R == Relation::far ? minSquared(box, a) : maxSquared(box, a);
  }
  // Whether no point of node k counts, by its slab.
  static bool slabNone(const KdTree& tree, const KdNode& node, Index k, const SlabQuery& q, std::uint64_t t) {
    if constexpr (R == Relation::far) {
      return slabNear(tree, node, k, q, t);
    } else {
      return t != ~std::uint64_t{0} && slabFar(tree, node, k, q, t + 1);
    }
  }
  // Whether every point of node k counts, by its slab.
  static bool slabAll(const KdTree& tree, const KdNode& node, Index k, const SlabQuery& q, std::uint64_t t) {
    if constexpr (R == Relation::far) {
      return slabFar(tree, node, k, q, t);
    } else {
      return t == ~std::uint64_t{0} || slabNear(tree, node, k, q, t + 1);
    }
  }
  // Whether a box of reach x is the likelier to hold a point that counts
  // than one of reach y.
  static bool before(std::uint64_t x, std::uint64_t y) { return R == Relation::far ? x >= y : x <= y; }
};

// A node waiting on a query's stack, with how far from the query point its
// box reaches, computed once when it is pushed.
struct Pending {
  Range range;
  std::uint64_t reach;
};

using Stack = std::array<Pending, kStackDepth>;

template <Relation R>
inline void pushRoot(const KdTree& tree, const Point& a, Stack& stack, std::size_t& top) {
  stack[top++] = {{0, 0, tree.size}, BoxTests<R>::reach(tree.nodes[0], a)};
}

// Pushes the children of r with the one reaching farther from a (nearer,
// for near) on top, to be tried first: it is the likelier to hold a point
// that counts.
template <Relation R>
inline void pushChildren(const KdTree& tree, const Point& a, const Range& r, Stack& stack, std::size_t& top) {
  const Pending low{lowChild(r), BoxTests<R>::reach(tree.nodes[lowChild(r).node], a)};
  const Pending high{highChild(r), BoxTests<R>::reach(tree.nodes[highChild(r).node], a)};
  const bool lowFirst = BoxTests<R>::before(low.reach, high.reach);
  stack[top++] = lowFirst ? high : low;
  stack[top++] = lowFirst ? low : high;
}

// A point being placed, with the caller's index: the build reorders these
// in place, so each step reads contiguous memory.
struct Entry {
  std::int64_t x, y;
  Index id;
};

// The second moments of a node's points about their mean, for its main
// axis: gathered in the pass that bounds the box.
struct Moments {
  double xx = 0, yy = 0, xy = 0;
};

// Whether node r gets a slab, if it bounds its points more tightly.
bool mayTurn(const KdTree& tree, Range r) {
  return !tree.slabs.empty() && r.hi - r.lo >= 3 && r.hi - r.lo <= kSlabLargest;
}

// The node's slab along the main axis of its points, when that bounds them
// in less than half the area of the box; otherwise the node stays untouched.
void turn(KdTree& tree, KdNode& node, Index k, const std::vector<Entry>& entries, Range r, const Moments& m) {
  const double angle = 0.5 * std::atan2(2 * m.xy, m.xx - m.yy);
  Slab slab;
  slab.dx = static_cast<std::int32_t>(std::lround(kSlabScale * std::cos(angle)));
  slab.dy = static_cast<std::int32_t>(std::lround(kSlabScale * std::sin(angle)));
  if (slab.dx == 0 || slab.dy == 0) return;  // along an axis: the box is as tight
  slab.uMin = slab.vMin = std::numeric_limits<std::int64_t>::max();
  slab.uMax = slab.vMax = std::numeric_limits<std::int64_t>::min();
  for (Index p = r.lo; p < r.hi; ++p) {
    const std::int64_t x = entries[p].x - tree.origin.x, y = entries[p].y - tree.origin.y;
    const std::int64_t u = slab.dx * x + slab.dy * y, v = slab.dx * y - slab.dy * x;
    slab.uMin = std::min(slab.uMin, u);
    slab.uMax = std::max(slab.uMax, u);
    slab.vMin = std::min(slab.vMin, v);
    slab.vMax = std::max(slab.vMax, v);
  }
  const double norm = static_cast<double>(slab.dx) * slab.dx + static_cast<double>(slab.dy) * slab.dy;
  const double slabArea = static_cast<double>(slab.uMax - slab.uMin) * static_cast<double>(slab.vMax - slab.vMin) / norm;
  const double boxArea = static_cast<double>(gap(node.maxX, node.minX)) * static_cast<double>(gap(node.maxY, node.minY));
  if (!(2 * slabArea < boxArea)) return;
  node.turned = true;
  tree.slabs[k] = slab;
}

// Widens the node's box to hold the entry.
void include(KdNode& node, const Entry& e) {
  node.minX = std::min(node.minX, e.x);
  node.maxX = std::max(node.maxX, e.x);
  node.minY = std::min(node.minY, e.y);
  node.maxY = std::max(node.maxY, e.y);
}

// Moves the entry of rank `nth - first` by key(e) to nth, with no larger
// key before it and no smaller one after it: std::nth_element's contract.
// Quickselect whose partition steps do not branch on the keys: along
// random coordinates half the comparisons of a branching partition are
// mispredicted, and the build spends most of its time selecting medians.
// Each step splits off the entries below a pivot (a median of nine spread
// entries); when the rest is most of the range, it splits off those equal
// to the pivot too, so that many equal keys end the selection instead of
// stalling it.  A step that keeps more than three quarters of its range
// counts against a budget, and past the budget std::nth_element finishes,
// so the worst case stays O(n log n).
template <class Key>
void selectNth(Entry* first, Entry* nth, Entry* last, Key key) {
  const auto less = [&](const Entry& a, const Entry& b) { return key(a) < key(b); };
  int budget = 2 * static_cast<int>(std::bit_width(static_cast<std::size_t>(last - first))) + 4;
  // Moves the entries for which `before` holds to the front and returns
  // the end of that front.  Hoare's scheme in blocks: each side records,
  // without branching, where in its next block of kBlock entries the
  // misplaced ones lie, then as many pairs as both sides found swap.
  const auto partition = [](Entry* lo, Entry* hi, auto before) {
    constexpr int kBlock = 32;
    std::array<std::uint8_t, kBlock> left{}, right{};
    int leftCount = 0, leftStart = 0, rightCount = 0, rightStart = 0;
    while (hi - lo > 2 * kBlock) {
      if (leftCount == 0) {
        leftStart = 0;
        for (int i = 0; i < kBlock; ++i) {
          left[leftCount] = static_cast<std::uint8_t>(i);
          leftCount += !before(lo[i]);
        }
      }
      if (rightCount == 0) {
        rightStart = 0;
        for (int i = 0; i < kBlock; ++i) {
          right[rightCount] = static_cast<std::uint8_t>(i);
          rightCount += before(hi[-1 - i]);
        }
      }
      const int swaps = std::min(leftCount, rightCount);
      for (int k = 0; k < swaps; ++k) std::swap(lo[left[leftStart + k]], hi[-1 - right[rightStart + k]]);
      leftCount -= swaps;
      rightCount -= swaps;
      leftStart += swaps;
      rightStart += swaps;
      if (leftCount == 0) lo += kBlock;
      if (rightCount == 0) hi -= kBlock;
    }
    return std::partition(lo, hi, before);
  };
  while (last - first > 24) {
    const std::size_t size = static_cast<std::size_t>(last - first);
    const auto at = [&](std::size_t k) { return key(first[k * (size - 1) / 8]); };
    const auto median3 = [](std::int64_t a, std::int64_t b, std::int64_t c) {
      return std::max(std::min(a, b), std::min(std::max(a, b), c));
    };
    const std::int64_t v = median3(median3(at(0), at(1), at(2)), median3(at(3), at(4), at(5)),
                                   median3(at(6), at(7), at(8)));
    Entry* const below = partition(first, last, [&](const Entry& e) { return key(e) < v; });
    Entry* lo = first;
    Entry* hi = last;
    if (nth < below) {
      hi = below;
    } else {
      lo = below;
      // Only a step that kept most of its range may have met many keys
      // equal to the pivot; those go next, and the rest is above them.
      if (4 * static_cast<std::size_t>(hi - lo) > 3 * size) {
        Entry* const equal = partition(below, last, [&](const Entry& e) { return key(e) == v; });
        if (nth < equal) return;
        lo = equal;
      }
    }
    if (4 * static_cast<std::size_t>(hi - lo) > 3 * size && --budget < 0) {
      std::nth_element(lo, nth, hi, less);
      return;
    }
    first = lo;
    last = hi;
  }
  std::nth_element(first, nth, last, less);
}

void build(KdTree& tree, std::vector<Entry>& entries, Range r) {
  KdNode& node = tree.nodes[r.node];
  node = {entries[r.lo].x, entries[r.lo].x, entries[r.lo].y, entries[r.lo].y, r.hi - r.lo, r.hi - r.lo, 0, false};
  if (mayTurn(tree, r)) {
    // One pass for the box and the moments.  The moments are about the
    // first point, where the offsets are no larger than the box, so that
    // the sums of squares keep their precision; the mean comes off after.
    // (Slabs exist only where every coordinate lies within kSlabReach of
    // the origin, so the offsets fit.)
    const std::int64_t x0 = entries[r.lo].x, y0 = entries[r.lo].y;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (Index p = r.lo; p < r.hi; ++p) {
      const Entry& e = entries[p];
      include(node, e);
      const auto ex = static_cast<double>(e.x - x0), ey = static_cast<double>(e.y - y0);
      sx += ex;
      sy += ey;
      sxx += ex * ex;
      syy += ey * ey;
      sxy += ex * ey;
    }
    const double count = r.hi - r.lo;
    turn(tree, node, r.node, entries, r, {sxx - sx * sx / count, syy - sy * sy / count, sxy - sx * sy / count});
  } else {
    for (Index p = r.lo; p < r.hi; ++p) include(node, entries[p]);
  }
  if (isLeaf(r)) return;
  Entry* const first = entries.data() + r.lo;
  Entry* const median = entries.data() + middle(r);
  Entry* const last = entries.data() + r.hi;
  if (gap(node.maxX, node.minX) >= gap(node.maxY, node.minY))
    selectNth(first, median, last, [](const Entry& e) { return e.x; });
  else
    selectNth(first, median, last, [](const Entry& e) { return e.y; });
  build(tree, entries, lowChild(r));
  build(tree, entries, highChild(r));
}

Index nodeCount(Range r) {
  if (isLeaf(r)) return r.node + 1;
  return std::max(nodeCount(lowChild(r)), nodeCount(highChild(r)));
}

// The smallest label of the points at positions lo .. hi - 1, kNone
// without labels.
Index smallestLabel(const KdTree& tree, Index lo, Index hi) {
  Index smallest = kNone;
  if (tree.label.empty()) return smallest;
  const Index* label = tree.label.data();
  for (Index p = lo; p < hi; ++p) smallest = std::min(smallest, label[p]);
  return smallest;
}

// Recomputes the counts and the smallest label of node r: a leaf's from its
// points, another's from its children, which must be up to date.
void recount(KdTree& tree, Range r) {
  KdNode& node = tree.nodes[r.node];
  if (isLeaf(r)) {
    // In locals, and each array in a loop of its own: stores to the node
    // could alias the labels, and the compiler would reload every one.
    const std::uint8_t* available = tree.available.data();
    const std::uint8_t* isFree = tree.isFree.data();
    Index count = 0, free = 0;
    for (Index p = r.lo; p < r.hi; ++p) {
      count += available[p];
      free += available[p] & isFree[p];
    }
    node.available = count;
    node.availableFree = free;
    node.minLabel = smallestLabel(tree, r.lo, r.hi);
    return;
  }
  const KdNode& low = tree.nodes[lowChild(r).node];
  const KdNode& high = tree.nodes[highChild(r).node];
  node.available = low.available + high.available;
  node.availableFree = low.availableFree + high.availableFree;
  node.minLabel = std::min(low.minLabel, high.minLabel);
}

// Recomputes the counts and the smallest label of r's subtree from its points.
void refresh(KdTree& tree, Range r) {
  if (!isLeaf(r)) {
    refresh(tree, lowChild(r));
    refresh(tree, highChild(r));
  }
  recount(tree, r);
}

// Recomputes the smallest label of every node of r's subtree, and returns
// r's; the counts stay as they are.
Index refreshLabels(KdTree& tree, Range r) {
  const Index smallest = isLeaf(r) ? smallestLabel(tree, r.lo, r.hi)
                                   : std::min(refreshLabels(tree, lowChild(r)), refreshLabels(tree, highChild(r)));
  tree.nodes[r.node].minLabel = smallest;
  return smallest;
}

template <class Update>
void alongPath(KdTree& tree, Index position, Update update) {
  Range r{0, 0, tree.size};
  for (;;) {
    update(tree.nodes[r.node]);
    if (isLeaf(r)) return;
    r = position < middle(r) ? lowChild(r) : highChild(r);
  }
}

}  // namespace

KdTree buildKdTree(std::span<const Point> points) {
  assert(!points.empty() && points.size() < kNone);
  KdTree tree;
  tree.size = static_cast<Index>(points.size());
  std::vector<Entry> entries(points.size());
  for (Index i = 0; i < tree.size; ++i) entries[i] = {points[i].x, points[i].y, i};
  const Range root{0, 0, tree.size};
  tree.nodes.resize(nodeCount(root));
  // Slabs only where every coordinate is near the origin (see kSlabReach).
  const Box box = boundingBox(points, {});
  tree.origin = {box.minX, box.minY};
  if (gap(box.maxX, box.minX) < kSlabReach && gap(box.maxY, box.minY) < kSlabReach)
    tree.slabs.resize(tree.nodes.size());
  build(tree, entries, root);
  tree.x.resize(points.size());
  tree.y.resize(points.size());
  tree.id.resize(points.size());
  for (Index p = 0; p < tree.size; ++p) {
    tree.x[p] = entries[p].x;
    tree.y[p] = entries[p].y;
    tree.id[p] = entries[p].id;
  }
  tree.available.assign(points.size(), 1);
  tree.isFree.assign(points.size(), 1);
  return tree;
}

template <Relation R>
Index findFar(const KdTree& tree, const Point& a, std::uint64_t threshold, bool freeOnly) {
  using Tests = BoxTests<R>;
  const auto count = [&](const KdNode& node) { return freeOnly ? node.availableFree : node.available; };
  const auto usable = [&](Index p) { return tree.available[p] && (!freeOnly || tree.isFree[p]); };
  const SlabQuery q(tree, a);
  Stack stack;
  std::size_t top = 0;
  pushRoot<R>(tree, a, stack, top);
  while (top > 0) {
    const Pending pending = stack[--top];
    Range r = pending.range;
    const KdNode& node = tree.nodes[r.node];
    if (count(node) == 0 || !counts<R>(pending.reach, threshold) || Tests::slabNone(tree, node, r.node, q, threshold))
      continue;
    if (counts<R>(Tests::least(node, a), threshold) || Tests::slabAll(tree, node, r.node, q, threshold)) {
      // Every point of the box is far enough: walk down to any usable one.
      while (!isLeaf(r)) r = count(tree.nodes[lowChild(r).node]) > 0 ? lowChild(r) : highChild(r);
      for (Index p = r.lo; p < r.hi; ++p)
        if (usable(p)) return p;
      assert(false && "counts out of step with the points");
    }
    if (isLeaf(r)) {
      for (Index p = r.lo; p < r.hi; ++p)
        if (usable(p) && counts<R>(squaredTo(tree, a, p), threshold)) return p;
      continue;
    }
    pushChildren<R>(tree, a, r, stack, top);
  }
  return kNone;
}

template <Relation R>
void collectFar(const KdTree& tree, const Point& a, std::uint64_t threshold,
                std::vector<Index>& out) {
  using Tests = BoxTests<R>;
  const SlabQuery q(tree, a);
  Stack stack;
  std::size_t top = 0;
  pushRoot<R>(tree, a, stack, top);
  while (top > 0) {
    const Pending pending = stack[--top];
    const Range r = pending.range;
    const KdNode& node = tree.nodes[r.node];
    if (node.available == 0 || !counts<R>(pending.reach, threshold) || Tests::slabNone(tree, node, r.node, q, threshold))
      continue;
    const bool allFar = counts<R>(Tests::least(node, a), threshold) || Tests::slabAll(tree, node, r.node, q, threshold);
    if (allFar || isLeaf(r)) {
      for (Index p = r.lo; p < r.hi; ++p)
        if (tree.available[p] && (allFar || counts<R>(squaredTo(tree, a, p), threshold))) out.push_back(p);
      continue;
    }
    pushChildren<R>(tree, a, r, stack, top);
  }
}

namespace {

// Takes every available point of r's range that `meets` accepts; returns
// how many.
template <class Meets>
Index takeWhere(KdTree& tree, std::vector<Index>& out, Range r, const Meets& meets) {
  Index taken = 0;
  for (Index p = r.lo; p < r.hi; ++p) {
    if (!tree.available[p] || !meets(p)) continue;
    tree.available[p] = 0;
    out.push_back(p);
    ++taken;
  }
  return taken;
}

// Takes every available point of r's box.
Index takeAll(KdTree& tree, std::vector<Index>& out, Range r) {
  return takeWhere(tree, out, r, [](Index) { return true; });
}

// takeFar below r; returns how many points it took.
template <Relation R>
Index takeFarBelow(KdTree& tree, const Point& a, const SlabQuery& q, std::uint64_t threshold,
                   std::vector<Index>& out, Range r) {
  using Tests = BoxTests<R>;
  KdNode& node = tree.nodes[r.node];
  if (node.available == 0 || !counts<R>(Tests::reach(node, a), threshold) ||
      Tests::slabNone(tree, node, r.node, q, threshold))
    return 0;
  const bool allFar = counts<R>(Tests::least(node, a), threshold) || Tests::slabAll(tree, node, r.node, q, threshold);
  Index taken = 0;
  if (allFar || isLeaf(r)) {
    taken = takeWhere(tree, out, r, [&](Index p) { return allFar || counts<R>(squaredTo(tree, a, p), threshold); });
  } else {
    // Every far point goes, so the order of the children does not matter.
    taken += takeFarBelow<R>(tree, a, q, threshold, out, lowChild(r));
    taken += takeFarBelow<R>(tree, a, q, threshold, out, highChild(r));
  }
  node.available -= taken;
  return taken;
}

// The state of a walk against sources: the sources, each in the slabs'
// coordinates, the lists of those active along the current path (the
// root's first, every source), and a filter's scratch.
struct SourceWalk {
  const std::vector<Point>& sources;
  std::vector<SlabQuery> queries;
  std::vector<std::uint32_t> lists;
  std::vector<std::uint64_t> squared;
  SourceWalk(const KdTree& tree, const std::vector<Point>& all) : sources(all), lists(all.size()) {
    for (std::uint32_t k = 0; k < all.size(); ++k) lists[k] = k;
    queries.reserve(all.size());
    for (const Point& a : all) queries.emplace_back(tree, a);
  }
};

// A box seen from its centre, to compare two sources over all of it.
struct CentredBox {
  Point centre;
  std::uint64_t left, right, below, above;  // the box's reach from the centre on each side
  explicit CentredBox(const KdNode& node)
      : centre{node.minX + static_cast<std::int64_t>(gap(node.maxX, node.minX) / 2),
               node.minY + static_cast<std::int64_t>(gap(node.maxY, node.minY) / 2)},
        left(gap(centre.x, node.minX)),
        right(gap(node.maxX, centre.x)),
        below(gap(centre.y, node.minY)),
        above(gap(node.maxY, centre.y)) {}
  // Whether b, at squared distance bSquared from the centre, is at least
  // as far as a from every point of the box.  |p - b|^2 - |p - a|^2 is
  // linear in p, so its least value on the box is at a corner: its value
  // at the centre less 2 (|ex| reach + |ey| reach) with the reach of the
  // box on the side that a lies beyond b.  A sum that overflows 64 bits
  // exceeds any value at the centre.
  bool atLeastAsFar(const Point& b, std::uint64_t bSquared, const Point& a, std::uint64_t aSquared) const {
    if (bSquared < aSquared) return false;
    const std::int64_t ex = a.x - b.x, ey = a.y - b.y;
    const std::uint64_t atCentre = bSquared - aSquared;
    std::uint64_t fx = 0, fy = 0, sum = 0;
    if (__builtin_mul_overflow(gap(a.x, b.x), ex > 0 ? left : right, &fx) ||
        __builtin_mul_overflow(gap(a.y, b.y), ey > 0 ? below : above, &fy) ||
        __builtin_add_overflow(fx, fy, &sum) || __builtin_add_overflow(sum, sum, &sum))
      return false;
    return sum <= atCentre;
  }
};

// Appends to `lists` the sources of lists[begin .. end) that matter for
// the box of node k at the threshold: those that reach it from some point
// of the box (a child's box lies inside its parent's, so a source too near
// all of a box stays so below it) and that no other source outreaches at
// every point of it.  Returns whether one of them is far from all of the
// box; when stopAtFar, the filter stops there.
//
// The source farthest from the box's centre goes first.  A source that
// is no farther than another kept one from every point of the box makes
// no point far that it does not, and is no point's farthest: a few levels
// down, only the few sources whose farthest-point regions meet the box
// are left.
template <bool stopAtFar>
bool keepSources(const KdTree& tree, Index k, SourceWalk& walk, std::uint64_t threshold, std::size_t begin,
                 std::size_t end) {
  const std::vector<Point>& sources = walk.sources;
  std::vector<std::uint32_t>& lists = walk.lists;
  std::vector<std::uint64_t>& squared = walk.squared;
  const KdNode& node = tree.nodes[k];
  const std::size_t first = lists.size();
  const CentredBox box(node);
  const Point& centre = box.centre;
  // Each source's squared distance from the centre, by its place in the
  // parent's list, then those of the kept ones in their order.
  const std::size_t count = end - begin;
  if (squared.size() < 2 * count) squared.resize(2 * count);
  std::uint64_t topSquared = 0;
  for (std::size_t j = begin; j < end; ++j) {
    const std::uint64_t d = distanceSquared(centre, sources[lists[j]]);
    squared[j - begin] = d;
    if (d > topSquared || j == begin) {
      // Reordering the parent's list is harmless: order is only a preference.
      std::swap(lists[begin], lists[j]);
      std::swap(squared[0], squared[j - begin]);
      topSquared = d;
    }
  }
  const Point& top = sources[lists[begin]];
  const auto dominatedBy = [&](const Point& b, std::uint64_t bSquared, const Point& a, std::uint64_t aSquared) {
    return box.atLeastAsFar(b, bSquared, a, aSquared);
  };
  // Sources come in the hull's order (but for the top), so the one kept
  // last is a neighbour along the hull: it outreaches the sources just
  // beyond it, where their farthest-point regions pass the box on the far
  // side of the top's, which the top does not.  A pass back along those
  // kept, each against the next one that stays, does the same on the near
  // side.  (Along a circle, the top alone keeps every source within twice
  // the box's angle of the antipode; the neighbours, those within it.)
  const Point* last = nullptr;
  std::uint64_t lastSquared = 0;
  bool allFar = false;
  for (std::size_t j = begin; j < end; ++j) {
    const std::uint32_t source = lists[j];
    const Point& a = sources[source];
    const SlabQuery& q = walk.queries[source];
    const std::uint64_t aSquared = squared[j - begin];
    if (j != begin && (dominatedBy(top, topSquared, a, aSquared) ||
                       (last != nullptr && dominatedBy(*last, lastSquared, a, aSquared))))
      continue;
    if (maxSquared(node, a) < threshold || slabNear(tree, node, k, q, threshold)) continue;
    squared[count + (lists.size() - first)] = aSquared;
    lists.push_back(source);
    if (stopAtFar && (minSquared(node, a) >= threshold || slabFar(tree, node, k, q, threshold))) {
      allFar = true;
      break;
    }
    if (j != begin) {
      last = &a;
      lastSquared = aSquared;
    }
  }
  if (!allFar && lists.size() - first > 2) {
    std::size_t out = lists.size() - 1;  // lists[out ...) stay, the last one too
    // The squared distance of the kept source at lists[j].
    const auto keptSquared = [&](std::size_t j) { return squared[count + (j - first)]; };
    const Point* next = &sources[lists[out]];
    std::uint64_t nextSquared = keptSquared(out);
    for (std::size_t j = lists.size() - 1; j-- > first + 1;) {
      const Point& a = sources[lists[j]];
      const std::uint64_t aSquared = keptSquared(j);
      if (dominatedBy(*next, nextSquared, a, aSquared)) continue;
      lists[--out] = lists[j];
      next = &a;
      nextSquared = aSquared;
    }
    lists[--out] = lists[first];
    if (out > first) {
      std::copy(lists.begin() + static_cast<std::ptrdiff_t>(out), lists.end(),
                lists.begin() + static_cast<std::ptrdiff_t>(first));
      lists.resize(lists.size() - (out - first));
    }
  }
  return allFar;
}

// takeFarFromAny below r, for the sources lists[begin .. end), which
// include every source far from some point of r's box.  Each depth
// appends its list to `lists` after its parent's, so that the lists take
// as much memory as the sources still active along the path.  Returns how
// many points it took.
//
// Only every other depth filters its list (the odd ones, from the root's
// children on); the others pass it on as it came, tested only against its
// first source, which most often settles a box wholly far.  A filter
// costs a few distances per source, and on points along curves, whose
// hulls hold hundreds of sources, a depth's filter keeps about 0.6 of its
// parent's: filtering every depth would cost more than the longer lists
// that a child inherits.
Index takeFarFromAnyBelow(KdTree& tree, SourceWalk& walk, std::uint64_t threshold, std::vector<Index>& out, Range r,
                          std::size_t begin, std::size_t end, bool filter) {
  const std::vector<Point>& sources = walk.sources;
  std::vector<std::uint32_t>& lists = walk.lists;
  KdNode& node = tree.nodes[r.node];
  if (node.available == 0) return 0;
  if (!filter && !isLeaf(r)) {
    const Point& a = sources[lists[begin]];
    Index taken = 0;
    if (minSquared(node, a) >= threshold || slabFar(tree, node, r.node, walk.queries[lists[begin]], threshold)) {
      taken = takeAll(tree, out, r);
    } else {
      taken += takeFarFromAnyBelow(tree, walk, threshold, out, lowChild(r), begin, end, true);
      taken += takeFarFromAnyBelow(tree, walk, threshold, out, highChild(r), begin, end, true);
    }
    node.available -= taken;
    return taken;
  }
  const std::size_t kept = lists.size();
  const bool allFar = keepSources<true>(tree, r.node, walk, threshold, begin, end);
  const std::size_t keptEnd = lists.size();
  Index taken = 0;
  if (keptEnd == kept) {
    // Every source is near all of the box.
  } else if (allFar) {
    taken = takeAll(tree, out, r);
  } else if (isLeaf(r)) {
    taken = takeWhere(tree, out, r, [&](Index p) {
      for (std::size_t j = kept; j < keptEnd; ++j)
        if (squaredTo(tree, sources[lists[j]], p) >= threshold) return true;
      return false;
    });
  } else {
    taken += takeFarFromAnyBelow(tree, walk, threshold, out, lowChild(r), kept, keptEnd, false);
    taken += takeFarFromAnyBelow(tree, walk, threshold, out, highChild(r), kept, keptEnd, false);
  }
  lists.resize(kept);
  node.available -= taken;
  return taken;
}

// forEachFarthest below r, for the sources lists[begin .. end), which
// include the farthest source from every point of r's box; filtered at
// every other depth, as takeFarFromAnyBelow does.
void farthestBelow(const KdTree& tree, SourceWalk& walk, const FarthestVisitor& visitor, Range r, std::size_t begin,
                   std::size_t end, bool filter) {
  const std::vector<Point>& sources = walk.sources;
  std::vector<std::uint32_t>& lists = walk.lists;
  if (!filter && !isLeaf(r)) {
    farthestBelow(tree, walk, visitor, lowChild(r), begin, end, true);
    farthestBelow(tree, walk, visitor, highChild(r), begin, end, true);
    return;
  }
  const std::size_t kept = lists.size();
  // A source that reaches no point of the box as far as the floor cannot
  // give a value that counts.
  keepSources<false>(tree, r.node, walk, visitor.floor(), begin, end);
  const std::size_t keptEnd = lists.size();
  if (keptEnd == kept) {
    // No value in the box would count.
  } else if (isLeaf(r)) {
    for (Index p = r.lo; p < r.hi; ++p) {
      if (!visitor.picks(p)) continue;
      std::uint64_t best = 0;
      for (std::size_t j = kept; j < keptEnd; ++j) best = std::max(best, squaredTo(tree, sources[lists[j]], p));
      if (best >= visitor.floor()) visitor.visit(p, best);
    }
  } else {
    // The child that the first kept source (the one farthest from the
    // box's centre, unless it reaches no point of the box as far as the
    // floor) reaches farther goes first: the largest values come early
    // and raise the floor.
    const Point& top = sources[lists[kept]];
    const Range low = lowChild(r), high = highChild(r);
    const bool lowFirst = maxSquared(tree.nodes[low.node], top) >= maxSquared(tree.nodes[high.node], top);
    farthestBelow(tree, walk, visitor, lowFirst ? low : high, kept, keptEnd, false);
    farthestBelow(tree, walk, visitor, lowFirst ? high : low, kept, keptEnd, false);
  }
  lists.resize(kept);
}

}  // namespace

// takeNearFromAny below r, for the sources lists[begin .. end), which
// include every source whose near disk meets r's box.  A
// depth that filters moves the sources that still meet its box to the
// front of its range; as in takeFarFromAnyBelow, only every other depth
// filters (and every leaf): a filter costs a test per source, and a box's
// list still holds most of what its grandchild's does.  Returns how many
// points it took.
Index takeNearFromAnyBelow(KdTree& tree, std::vector<Point>& lists,
                           std::uint64_t threshold, std::vector<Index>& out, Range r, std::size_t begin,
                           std::size_t end, bool filter) {
  KdNode& node = tree.nodes[r.node];
  if (node.available == 0) return 0;
  if (!filter && !isLeaf(r)) {
    Index taken = takeNearFromAnyBelow(tree, lists, threshold, out, lowChild(r), begin, end, true);
    taken += takeNearFromAnyBelow(tree, lists, threshold, out, highChild(r), begin, end, true);
    node.available -= taken;
    return taken;
  }
  // Where sources outnumber the points left in a box that is small beside
  // their disks, the source nearest the box's centre goes first, and a
  // source at least as far as it from every point of the box, which makes
  // no point near that it does not, drops out: where the disks are wide
  // beside the spacing (two rings, say), every leaf would otherwise keep an
  // arc of hundreds.  Elsewhere the test costs more than it saves (on
  // uniform sets a disk at the answer is about a leaf's size).
  // (A preference only: any choice gives the same points.)
  const CentredBox box(node);
  const std::uint64_t width = gap(node.maxX, node.minX), height = gap(node.maxY, node.minY);
  const bool small = width < (std::uint64_t{1} << 30) && height < (std::uint64_t{1} << 30) &&
                     16 * (width * width + height * height) <= threshold;
  const bool many = small && end - begin > node.available;
  std::uint64_t nearestSquared = ~std::uint64_t{0};
  if (many) {
    std::size_t nearest = begin;
    for (std::size_t j = begin; j < end; ++j)
      if (const std::uint64_t d = distanceSquared(box.centre, lists[j]); d < nearestSquared) {
        nearestSquared = d;
        nearest = j;
      }
    std::swap(lists[begin], lists[nearest]);
  }
  // The sources kept move to the front of the range, in place: a child's
  // range lies within its parent's, and reordering a range keeps the set
  // that the parent's other child will filter in turn.
  const Point top = lists[begin];
  bool all = false;
  std::size_t keptEnd = begin;
  for (std::size_t j = begin; j < end && !all; ++j) {
    const Point a = lists[j];
    if (minSquared(node, a) > threshold) continue;
    if (many && j != begin && box.atLeastAsFar(a, distanceSquared(box.centre, a), top, nearestSquared)) continue;
    all = maxSquared(node, a) <= threshold;
    std::swap(lists[keptEnd++], lists[j]);
  }
  const std::size_t kept = begin;
  Index taken = 0;
  if (all) {
    taken = takeAll(tree, out, r);
  } else if (keptEnd == kept) {
    // No source's disk meets the box.
  } else if (isLeaf(r)) {
    taken = takeWhere(tree, out, r, [&](Index p) {
      for (std::size_t j = kept; j < keptEnd; ++j)
        if (squaredTo(tree, lists[j], p) <= threshold) return true;
      return false;
    });
  } else {
    taken += takeNearFromAnyBelow(tree, lists, threshold, out, lowChild(r), kept, keptEnd, false);
    taken += takeNearFromAnyBelow(tree, lists, threshold, out, highChild(r), kept, keptEnd, false);
  }
  node.available -= taken;
  return taken;
}

// Both walks filter at odd depths: the root's box is the whole tree's,
// which nearly every source reaches and where few outreach another.
void takeFarFromAny(KdTree& tree, const std::vector<Point>& sources, std::uint64_t threshold,
                    std::vector<Index>& out) {
  if (sources.empty()) return;
  SourceWalk walk(tree, sources);
  takeFarFromAnyBelow(tree, walk, threshold, out, {0, 0, tree.size}, 0, sources.size(), false);
}

void takeNearFromAny(KdTree& tree, const KdTree& from, std::span<const Index> sources, std::uint64_t threshold,
                     std::vector<Index>& out) {
  if (sources.empty() || tree.size == 0) return;
  // The sources' points, gathered once and reordered in place by each box:
  // the filters read them in order, where positions would send each test
  // to a point's own place in `from`, far larger than the cache.
  std::vector<Point> lists(sources.size());
  for (std::size_t k = 0; k < sources.size(); ++k) lists[k] = {from.x[sources[k]], from.y[sources[k]]};
  takeNearFromAnyBelow(tree, lists, threshold, out, {0, 0, tree.size}, 0, sources.size(), false);
}

void forEachFarthest(const KdTree& tree, const std::vector<Point>& sources, const FarthestVisitor& visitor) {
  if (sources.empty() || tree.size == 0) return;
  SourceWalk walk(tree, sources);
  farthestBelow(tree, walk, visitor, {0, 0, tree.size}, 0, sources.size(), false);
}

template <Relation R>
void takeFar(KdTree& tree, const Point& a, std::uint64_t threshold, std::vector<Index>& out) {
  takeFarBelow<R>(tree, a, SlabQuery(tree, a), threshold, out, {0, 0, tree.size});
}

template <Relation R>
Farthest farthest(const KdTree& tree, const Point& a, std::uint64_t floor) {
  using Tests = BoxTests<R>;
  Farthest best;
  std::uint64_t need = floor;  // squared distance a new best must reach
  const SlabQuery q(tree, a);
  Stack stack;
  std::size_t top = 0;
  pushRoot<R>(tree, a, stack, top);
  while (top > 0) {
    const Pending pending = stack[--top];
    const Range r = pending.range;
    const KdNode& node = tree.nodes[r.node];
    if (node.available == 0 || !counts<R>(pending.reach, need) || Tests::slabNone(tree, node, r.node, q, need)) continue;
    if (isLeaf(r)) {
      for (Index p = r.lo; p < r.hi; ++p) {
        if (!tree.available[p]) continue;
        const std::uint64_t d = squaredTo(tree, a, p);
        if (counts<R>(d, need)) {
          best = {p, d};
          // Distances fit in 63 bits, so d + 1 does not wrap; nothing is
          // nearer than 0.
          if (R == Relation::near && d == 0) return best;
          need = R == Relation::far ? d + 1 : d - 1;
        }
      }
      continue;
    }
    pushChildren<R>(tree, a, r, stack, top);
  }
  return best;
}

namespace {

// Whether every point of node j of b is nearer than t to every corner of
// box x, by j's slab: then it is nearer than t to every point of x too,
// since the farthest point of a box from anywhere is a corner.
bool cornersNear(const KdNode& x, const KdTree& b, const KdNode& y, Index j, std::uint64_t t) {
  if (!y.turned) return false;
  for (const Point& c : {Point{x.minX, x.minY}, Point{x.minX, x.maxY}, Point{x.maxX, x.minY}, Point{x.maxX, x.maxY}})
    if (!slabNear(b, y, j, SlabQuery(b, c), t)) return false;
  return true;
}

// Floor of a / b, for b > 0.
std::int64_t floorDivide(__int128 a, __int128 b) {
  __int128 q = a / b;
  if (q * b > a) --q;
  return static_cast<std::int64_t>(q);
}

// Whether every point of node i of a is nearer than t to every point of
// node j of b, by both nodes' slabs: i's slab lies in the hull of the
// integer points around its four corners (whose exact places are
// fractions), and each of those sixteen is tested against j's slab exactly.
bool slabsNear(const KdTree& a, Index i, const KdTree& b, const KdNode& y, Index j, std::uint64_t t) {
  const Slab& s = a.slabs[i];
  const __int128 norm = std::int64_t{s.dx} * s.dx + std::int64_t{s.dy} * s.dy;
  for (const std::int64_t u : {s.uMin, s.uMax})
    for (const std::int64_t v : {s.vMin, s.vMax}) {
      // The corner (u, v) back in a's coordinates: (dx u - dy v, dy u + dx v) / norm.
      const std::int64_t cornerX = floorDivide(static_cast<__int128>(s.dx) * u - static_cast<__int128>(s.dy) * v, norm);
      const std::int64_t cornerY = floorDivide(static_cast<__int128>(s.dy) * u + static_cast<__int128>(s.dx) * v, norm);
      // In 128 bits: rounded outwards, a corner of a slab whose points reach
      // the end of the 64-bit range lies one step beyond it.
      for (const __int128 cx : {__int128{cornerX}, __int128{cornerX} + 1})
        for (const __int128 cy : {__int128{cornerY}, __int128{cornerY} + 1})
          if (!slabNear(b, y, j, SlabQuery(b, a.origin.x + cx, a.origin.y + cy), t)) return false;
    }
  return true;
}

}  // namespace

FarthestPair farthestPair(const KdTree& a, const KdTree& b, std::uint64_t floor) {
  FarthestPair best;
  std::uint64_t need = floor;  // squared distance a new best must reach
  struct PairPending {
    Range ra, rb;
    std::uint64_t reach;
  };
  std::vector<PairPending> stack;
  stack.push_back({{0, 0, a.size}, {0, 0, b.size}, maxSquared(a.nodes[0], b.nodes[0])});
  while (!stack.empty()) {
    const PairPending pending = stack.back();
    stack.pop_back();
    const Range ra = pending.ra, rb = pending.rb;
    const KdNode& x = a.nodes[ra.node];
    const KdNode& y = b.nodes[rb.node];
    if (x.available == 0 || y.available == 0 || pending.reach < need) continue;
    // Along a curve a pair of boxes reaches far beyond its points; either
    // node's slab against the other's box, or both slabs, may show that the
    // pair is all nearer than the best.  Without both, pairs of boxes
    // facing each other across a ring pass by the thousand.
    if (cornersNear(x, b, y, rb.node, need) || cornersNear(y, a, x, ra.node, need)) continue;
    if (x.turned && y.turned && slabsNear(a, ra.node, b, y, rb.node, need)) continue;
    if (isLeaf(ra) && isLeaf(rb)) {
      for (Index p = ra.lo; p < ra.hi; ++p) {
        if (!a.available[p]) continue;
        const Point pa{a.x[p], a.y[p]};
        if (maxSquared(y, pa) < need || slabNear(b, y, rb.node, SlabQuery(b, pa), need)) continue;
        for (Index q = rb.lo; q < rb.hi; ++q) {
          if (!b.available[q]) continue;
          const std::uint64_t d = squaredTo(b, pa, q);
          if (d >= need) {
            best = {p, q, d};
            need = d + 1;
          }
        }
      }
      continue;
    }
    // The side with more points splits; the child pair that may reach
    // farther is tried first.
    PairPending low, high;
    if (isLeaf(rb) || (!isLeaf(ra) && ra.hi - ra.lo >= rb.hi - rb.lo)) {
      low = {lowChild(ra), rb, maxSquared(a.nodes[lowChild(ra).node], y)};
      high = {highChild(ra), rb, maxSquared(a.nodes[highChild(ra).node], y)};
    } else {
      low = {ra, lowChild(rb), maxSquared(x, b.nodes[lowChild(rb).node])};
      high = {ra, highChild(rb), maxSquared(x, b.nodes[highChild(rb).node])};
    }
    if (low.reach >= high.reach) std::swap(low, high);
    stack.push_back(low);
    stack.push_back(high);
  }
  return best;
}

void setAvailable(KdTree& tree, Index position, bool available) {
  if (static_cast<bool>(tree.available[position]) == available) return;
  tree.available[position] = available;
  const Index delta = available ? 1 : ~Index{0};  // +1 or -1, modulo 2^32
  const bool free = tree.isFree[position];
  alongPath(tree, position, [&](KdNode& node) {
    node.available += delta;
    if (free) node.availableFree += delta;
  });
}

void setFree(KdTree& tree, Index position, bool isFree) {
  if (static_cast<bool>(tree.isFree[position]) == isFree) return;
  tree.isFree[position] = isFree;
  if (!tree.available[position]) return;
  const Index delta = isFree ? 1 : ~Index{0};
  alongPath(tree, position, [&](KdNode& node) { node.availableFree += delta; });
}

}  // namespace bottleneck_pairing

namespace bottleneck_pairing {

template <Relation R>
Lowest lowestFar(const KdTree& tree, const Point& a, std::uint64_t threshold, bool second) {
  using Tests = BoxTests<R>;
  assert(tree.label.size() == tree.size);
  Lowest best;
  // A node waits with its smallest label; the smaller one is tried first, so
  // that the bound `second` falls fast and prunes the rest.
  const SlabQuery q(tree, a);
  std::array<Range, kStackDepth> stack;
  std::size_t top = 0;
  stack[top++] = {0, 0, tree.size};
  const auto offer = [&](Index label, Index p) {
    if (label < best.first) {
      best.second = best.first;
      best.first = label;
      best.position = p;
    } else if (label < best.second) {
      best.second = label;
    }
  };
  // Without the second smallest, a box must beat the smallest.
  const auto bound = [&] { return second ? best.second : best.first; };
  // Whether a node may hold a far point below the bound, by its smallest
  // label and its farthest corner: asked before a push, so that the many
  // boxes that cannot matter never reach the stack.  The slab test, which
  // costs more, waits for the pop, when the bound may have fallen.
  const auto open = [&](const KdNode& node) {
    return node.minLabel < bound() && counts<R>(Tests::reach(node, a), threshold);
  };
  if (!open(tree.nodes[0])) top = 0;
  while (top > 0) {
    const Range r = stack[--top];
    const KdNode& node = tree.nodes[r.node];
    if (node.minLabel >= bound() || Tests::slabNone(tree, node, r.node, q, threshold)) continue;
    if (isLeaf(r)) {
      const bool allFar = counts<R>(Tests::least(node, a), threshold) || Tests::slabAll(tree, node, r.node, q, threshold);
      for (Index p = r.lo; p < r.hi; ++p)
        if (tree.label[p] < bound() && (allFar || counts<R>(squaredTo(tree, a, p), threshold)))
          offer(tree.label[p], p);
      continue;
    }
    const Range low = lowChild(r), high = highChild(r);
    const KdNode& lowNode = tree.nodes[low.node];
    const KdNode& highNode = tree.nodes[high.node];
    const bool lowOpen = open(lowNode), highOpen = open(highNode);
    if (lowOpen && highOpen) {
      const bool lowFirst = lowNode.minLabel <= highNode.minLabel;
      stack[top++] = lowFirst ? high : low;
      stack[top++] = lowFirst ? low : high;
    } else if (lowOpen) {
      stack[top++] = low;
    } else if (highOpen) {
      stack[top++] = high;
    }
  }
  return best;
}

namespace {

// Squared distances in T: Wide always fits; std::uint64_t does where every
// coordinate difference is at most kFitsIn64 (see the header comment).
constexpr std::uint64_t kFitsIn64 = 3037000499;

template <class T>
T squaredAs(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
  const T dx = gap(ax, bx), dy = gap(ay, by);
  return dx * dx + dy * dy;
}

template <class T>
T minSquaredAs(const KdNode& box, const Point& q) {
  const T dx = q.x < box.minX ? gap(q.x, box.minX) : q.x > box.maxX ? gap(q.x, box.maxX) : 0;
  const T dy = q.y < box.minY ? gap(q.y, box.minY) : q.y > box.maxY ? gap(q.y, box.maxY) : 0;
  return dx * dx + dy * dy;
}

// The usable point nearest to q in the first leaf, nearer boxes first,
// that holds any; boxes that `prune` rules out are skipped.
template <class T, class Prune, class Usable>
Index nearInFirstLeafAs(const KdTree& tree, const Point& q, Prune prune, Usable usable) {
  std::array<Range, kStackDepth> stack;
  std::size_t top = 0;
  stack[top++] = {0, 0, tree.size};
  while (top > 0) {
    const Range r = stack[--top];
    if (prune(tree.nodes[r.node], r.node)) continue;
    if (isLeaf(r)) {
      Index best = kNone;
      T bestSquared = ~T{0};
      for (Index p = r.lo; p < r.hi; ++p) {
        if (!usable(p)) continue;
        const T d = squaredAs<T>(q.x, q.y, tree.x[p], tree.y[p]);
        if (d < bestSquared) {
          bestSquared = d;
          best = p;
        }
      }
      if (best != kNone) return best;
      continue;
    }
    const Range low = lowChild(r), high = highChild(r);
    const bool lowFirst = minSquaredAs<T>(tree.nodes[low.node], q) <= minSquaredAs<T>(tree.nodes[high.node], q);
    stack[top++] = lowFirst ? high : low;
    stack[top++] = lowFirst ? low : high;
  }
  return kNone;
}

// The same in 64 bits when q and the whole tree lie within a box where
// squared distances fit, as on most inputs: a 128-bit product costs
// several 64-bit ones, at every box of the descent.
template <class Prune, class Usable>
Index nearInFirstLeaf(const KdTree& tree, const Point& q, Prune prune, Usable usable) {
  const KdNode& all = tree.nodes[0];
  const bool fits = gap(std::max(all.maxX, q.x), std::min(all.minX, q.x)) <= kFitsIn64 &&
                    gap(std::max(all.maxY, q.y), std::min(all.minY, q.y)) <= kFitsIn64;
  return fits ? nearInFirstLeafAs<std::uint64_t>(tree, q, prune, usable) : nearInFirstLeafAs<Wide>(tree, q, prune, usable);
}

}  // namespace

template <Relation R>
Index nearFreeFar(const KdTree& tree, const Point& a, std::uint64_t threshold, const Point& q) {
  using Tests = BoxTests<R>;
  const SlabQuery slabQuery(tree, a);
  return nearInFirstLeaf(
      tree, q,
      [&](const KdNode& node, Index k) {
        return node.availableFree == 0 || !counts<R>(Tests::reach(node, a), threshold) ||
               Tests::slabNone(tree, node, k, slabQuery, threshold);
      },
      [&](Index p) {
        return tree.available[p] && tree.isFree[p] && counts<R>(squaredTo(tree, a, p), threshold);
      });
}

void setLabels(KdTree& tree, std::vector<Index> labels) {
  assert(labels.size() == tree.size);
  tree.label = std::move(labels);
  refreshLabels(tree, {0, 0, tree.size});
}

void setLabel(KdTree& tree, Index position, Index label) {
  tree.label[position] = label;
  // The path from the root down to the leaf, then the minima back up it.
  std::array<Range, kStackDepth> path;
  std::size_t depth = 0;
  Range r{0, 0, tree.size};
  for (;;) {
    path[depth++] = r;
    if (isLeaf(r)) break;
    r = position < middle(r) ? lowChild(r) : highChild(r);
  }
  Index smallest = kNone;
  for (Index p = r.lo; p < r.hi; ++p) smallest = std::min(smallest, tree.label[p]);
  tree.nodes[r.node].minLabel = smallest;
  for (std::size_t k = depth - 1; k-- > 0;) {
    const Range up = path[k];
    const Index m = std::min(tree.nodes[lowChild(up).node].minLabel, tree.nodes[highChild(up).node].minLabel);
    if (tree.nodes[up.node].minLabel == m) break;
    tree.nodes[up.node].minLabel = m;
  }
}

void makeAvailableAgain(KdTree& tree, const std::vector<Index>& positions) {
  for (const Index p : positions) tree.available[p] = 1;
  // Each path recounted from its leaf up: a node shared by several paths
  // is last recounted after all of its children on them.
  std::array<Range, kStackDepth> path;
  for (const Index p : positions) {
    std::size_t depth = 0;
    for (Range r{0, 0, tree.size};; r = p < middle(r) ? lowChild(r) : highChild(r)) {
      path[depth++] = r;
      if (isLeaf(r)) break;
    }
    while (depth > 0) recount(tree, path[--depth]);
  }
}

void makeNoneAvailable(KdTree& tree) {
  std::fill(tree.available.begin(), tree.available.end(), std::uint8_t{0});
  refresh(tree, {0, 0, tree.size});
}

void recountAll(KdTree& tree) { refresh(tree, {0, 0, tree.size}); }

void makeAllAvailable(KdTree& tree) {
  std::fill(tree.available.begin(), tree.available.end(), std::uint8_t{1});
  refresh(tree, {0, 0, tree.size});
}

// Both relations of every query that takes one.
template Index findFar<Relation::far>(const KdTree&, const Point&, std::uint64_t, bool);
template void collectFar<Relation::far>(const KdTree&, const Point&, std::uint64_t, std::vector<Index>&);
template void takeFar<Relation::far>(KdTree&, const Point&, std::uint64_t, std::vector<Index>&);
template Farthest farthest<Relation::far>(const KdTree&, const Point&, std::uint64_t);
template Lowest lowestFar<Relation::far>(const KdTree&, const Point&, std::uint64_t, bool);
template Index nearFreeFar<Relation::far>(const KdTree&, const Point&, std::uint64_t, const Point&);
template Index findFar<Relation::near>(const KdTree&, const Point&, std::uint64_t, bool);
template void collectFar<Relation::near>(const KdTree&, const Point&, std::uint64_t, std::vector<Index>&);
template void takeFar<Relation::near>(KdTree&, const Point&, std::uint64_t, std::vector<Index>&);
template Farthest farthest<Relation::near>(const KdTree&, const Point&, std::uint64_t);
template Lowest lowestFar<Relation::near>(const KdTree&, const Point&, std::uint64_t, bool);
template Index nearFreeFar<Relation::near>(const KdTree&, const Point&, std::uint64_t, const Point&);

}  // namespace bottleneck_pairing
