#include "extent.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <string>

#include "bottleneck_pairing/bottleneck_pairing.hpp"

namespace bottleneck_pairing {
namespace {

using Wide = __int128;

constexpr Wide kLimit = std::numeric_limits<std::int64_t>::max();

// One set's coordinates shifted to the box's corner, the right set's also
// negated, so that hull(left) + hull(-right) holds every difference
// left - right.  Computed on the fly rather than copied: the copies were most
// of the process's memory on wide instances.  Each axis spans less than 2^62
// here, so a shifted coordinate, a difference of two and a sum of one of each
// set all stay below 2^63 in magnitude; only products are widened.
struct ShiftedSet {
  std::span<const Point> points;
  std::int64_t minX, minY;
  bool negated;

  std::int64_t x(std::size_t i) const { return negated ? minX - points[i].x : points[i].x - minX; }
  std::int64_t y(std::size_t i) const { return negated ? minY - points[i].y : points[i].y - minY; }
};

Wide cross(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
  return Wide{ax} * by - Wide{ay} * bx;
}

// Convex hull without collinear points, counter-clockwise, starting at the
// lowest (then leftmost) vertex, of the given points of the set; `points` is
// reordered.  Duplicates are ordered by index so that the named pair does not
// depend on the sort's implementation.
template <class Index>
std::vector<Index> hullOf(const ShiftedSet& set, std::vector<Index>& points) {
  const auto below = [&](Index a, Index b) {
    const std::int64_t ay = set.y(a), by = set.y(b);
    if (ay != by) return ay < by;
    const std::int64_t ax = set.x(a), bx = set.x(b);
    return ax != bx ? ax < bx : a < b;
  };
  std::sort(points.begin(), points.end(), below);
  const auto same = [&](Index a, Index b) { return set.x(a) == set.x(b) && set.y(a) == set.y(b); };
  if (points.size() < 3) {
    if (points.size() == 2 && same(points[0], points[1])) points.pop_back();
    return points;
  }
  // Andrew's monotone chain, sorted by (y, x) so that the chain starts at the
  // lowest vertex: the right chain goes up, the left chain comes back down.
  std::vector<Index> out(2 * points.size());
  std::size_t k = 0;
  const auto turn = [&](Index o, Index a, Index b) {
    const std::int64_t ox = set.x(o), oy = set.y(o);
    return cross(set.x(a) - ox, set.y(a) - oy, set.x(b) - ox, set.y(b) - oy);
  };
  for (const Index p : points) {
    while (k >= 2 && turn(out[k - 2], out[k - 1], p) <= 0) --k;
    out[k++] = p;
  }
  const std::size_t lower = k + 1;
  for (std::size_t i = points.size() - 1; i-- > 0;) {
    while (k >= lower && turn(out[k - 2], out[k - 1], points[i]) <= 0) --k;
    out[k++] = points[i];
  }
  return std::vector<Index>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(k - 1));
}

// The set's hull.  Akl-Toussaint: a point strictly inside the hull of the
// extremes along eight directions is no hull vertex, and on spread-out sets
// that discards nearly every point before the sort.
template <class Index>
std::vector<Index> hull(const ShiftedSet& set) {
  const std::size_t n = set.points.size();
  // Extremes of y, x - y, x, x + y, in both senses; x + y and x - y fit in
  // 64 bits, as shifted coordinates are below 2^62 in magnitude.
  const auto key = [&](std::size_t i, int direction) -> std::int64_t {
    switch (direction) {
      case 0: return set.y(i);
      case 1: return set.x(i) - set.y(i);
      case 2: return set.x(i);
      default: return set.x(i) + set.y(i);
    }
  };
  std::size_t low[4] = {0, 0, 0, 0}, high[4] = {0, 0, 0, 0};
  std::int64_t lowKey[4], highKey[4];
  for (int d = 0; d < 4; ++d) lowKey[d] = highKey[d] = key(0, d);
  for (std::size_t i = 1; i < n; ++i) {
    for (int d = 0; d < 4; ++d) {
      const std::int64_t v = key(i, d);
      if (v < lowKey[d]) lowKey[d] = v, low[d] = i;
      if (v > highKey[d]) highKey[d] = v, high[d] = i;
    }
  }
  std::vector<Index> extremes;
  for (int d = 0; d < 4; ++d) {
    extremes.push_back(static_cast<Index>(low[d]));
    extremes.push_back(static_cast<Index>(high[d]));
  }
  std::sort(extremes.begin(), extremes.end());
  extremes.erase(std::unique(extremes.begin(), extremes.end()), extremes.end());
  const std::vector<Index> polygon = hullOf(set, extremes);

  const auto strictlyInside = [&](std::size_t i) {
    // A hull of fewer than three vertices has no inside.
    if (polygon.size() < 3) return false;
    const std::int64_t px = set.x(i), py = set.y(i);
    for (std::size_t v = 0; v < polygon.size(); ++v) {
      const Index a = polygon[v];
      const Index b = polygon[(v + 1) % polygon.size()];
      const std::int64_t ax = set.x(a), ay = set.y(a);
      if (cross(set.x(b) - ax, set.y(b) - ay, px - ax, py - ay) <= 0) return false;
    }
    return true;
  };
  std::vector<Index> candidates;
  for (std::size_t i = 0; i < n; ++i)
    if (!strictlyInside(i)) candidates.push_back(static_cast<Index>(i));
  return hullOf(set, candidates);
}

// The pair whose difference is the farthest vertex of hull(p) + hull(q), and
// its squared distance.
template <class Index>
PointPair farthestPair(const ShiftedSet& left, const std::vector<Index>& p,
                       const ShiftedSet& right, const std::vector<Index>& q, Wide& best) {
  PointPair pair{p[0], q[0]};
  best = -1;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < p.size() || j < q.size()) {
    const Index a = p[i % p.size()];
    const Index b = q[j % q.size()];
    const Wide x = left.x(a) + right.x(b);
    const Wide y = left.y(a) + right.y(b);
    if (x * x + y * y > best) {
      best = x * x + y * y;
      pair = {a, b};
    }
    if (i == p.size()) {
      ++j;
    } else if (j == q.size()) {
      ++i;
    } else {
      const Index a2 = p[(i + 1) % p.size()];
      const Index b2 = q[(j + 1) % q.size()];
      const Wide turn = cross(left.x(a2) - left.x(a), left.y(a2) - left.y(a),
                              right.x(b2) - right.x(b), right.y(b2) - right.y(b));
      if (turn >= 0) ++i;
      if (turn <= 0) ++j;
    }
  }
  return pair;
}

// When the box spans 2^62 or more along one axis: the two extreme points
// along it are that far apart, so one of them is at least 2^61 from any
// point of the other set, and a pair of them, or of one of them and any
// point of the other set, is beyond the range.
PointPair farApartAlongAxis(std::span<const Point> left, std::span<const Point> right,
                            bool alongX) {
  const auto coordinate = [alongX](const Point& p) -> Wide { return alongX ? p.x : p.y; };
  struct Extreme {
    bool inLeft;
    std::size_t index;
    Wide value;
  };
  Extreme low{true, 0, coordinate(left[0])};
  Extreme high = low;
  for (const bool inLeft : {true, false}) {
    const auto& set = inLeft ? left : right;
    for (std::size_t i = 0; i < set.size(); ++i) {
      const Wide v = coordinate(set[i]);
      if (v < low.value) low = {inLeft, i, v};
      if (v > high.value) high = {inLeft, i, v};
    }
  }
  if (low.inLeft != high.inLeft)
    return low.inLeft ? PointPair{low.index, high.index} : PointPair{high.index, low.index};
  const Point& other = low.inLeft ? right[0] : left[0];
  const Extreme& far = coordinate(other) - low.value > high.value - coordinate(other) ? low : high;
  return low.inLeft ? PointPair{far.index, 0} : PointPair{0, far.index};
}

// The farthest pair, when it is beyond the range, as a vertex of
// hull(left) + hull(-right).  32-bit indices whenever they suffice: they are
// the only per-point memory here.
template <class Index>
std::optional<PointPair> farthestBeyondRange(std::span<const Point> left,
                                             std::span<const Point> right, const Box& box) {
  const ShiftedSet shiftedLeft{left, box.minX, box.minY, false};
  const ShiftedSet negatedRight{right, box.minX, box.minY, true};
  const std::vector<Index> leftHull = hull<Index>(shiftedLeft);
  const std::vector<Index> rightHull = hull<Index>(negatedRight);
  Wide best = 0;
  const PointPair pair = farthestPair(shiftedLeft, leftHull, negatedRight, rightHull, best);
  if (best > kLimit) return pair;
  return {};
}

}  // namespace

Box boundingBox(std::span<const Point> left, std::span<const Point> right) {
  assert(!left.empty());
  Box box{left[0].x, left[0].x, left[0].y, left[0].y};
  for (const auto* set : {&left, &right}) {
    for (const Point& p : *set) {
      box.minX = std::min(box.minX, p.x);
      box.maxX = std::max(box.maxX, p.x);
      box.minY = std::min(box.minY, p.y);
      box.maxY = std::max(box.maxY, p.y);
    }
  }
  return box;
}

std::optional<PointPair> pairBeyondRange(std::span<const Point> left,
                                         std::span<const Point> right) {
  assert(!left.empty() && !right.empty());
  const Box box = boundingBox(left, right);
  const Wide spanX = Wide{box.maxX} - box.minX;
  const Wide spanY = Wide{box.maxY} - box.minY;
  constexpr Wide kHuge = Wide{1} << 62;
  if (spanX >= kHuge || spanY >= kHuge) return farApartAlongAxis(left, right, spanX >= kHuge);
  // A box whose diagonal fits settles almost every instance.
  if (spanX * spanX + spanY * spanY <= kLimit) return {};
  if (std::max(left.size(), right.size()) <= std::numeric_limits<std::uint32_t>::max())
    return farthestBeyondRange<std::uint32_t>(left, right, box);
  return farthestBeyondRange<std::size_t>(left, right, box);
}

}  // namespace bottleneck_pairing

namespace bottleneck_pairing {

void checkInstance(std::span<const Point> left, std::span<const Point> right) {
  if (left.empty() && right.empty()) throw InvalidInstance("the sets are empty");
  if (left.empty()) throw InvalidInstance("the left set is empty");
  if (right.empty()) throw InvalidInstance("the right set is empty");
  if (const auto far = pairBeyondRange(left, right))
    throw InvalidInstance("left point " + std::to_string(far->left) + " and right point " +
                          std::to_string(far->right) +
                          " are too far apart: their squared distance exceeds "
                          "9223372036854775807 (2^63 - 1)");
}

}  // namespace bottleneck_pairing
