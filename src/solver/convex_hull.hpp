// The vertices of the convex hull of a point set, for queries that need the
// farthest point of a set from anywhere: it is always a hull vertex.
//
// Idea: Andrew's monotone chain on the points sorted by (x, y), dropping
// collinear points, with every orientation test exact: in 128-bit integers
// in general (two points of one set may differ by more than 2^62 in a
// coordinate, and the cross product of two such differences needs 128
// bits), and in 64 bits, with each point sorted as one integer, when the
// points span less than 2^31 both ways, as on most inputs.
//
// For a large set, hullOf sorts only the points outside the polygon of its
// extremes in eight directions, which a strip test of a few operations
// tells for most points (ExtremeFilter).
//
// Cost: O(k log k) for k points, O(k) for hullOf on spread-out sets and
// on points along one line; memory O(k).
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "bottleneck_pairing/point.hpp"
#include "extent.hpp"
#include "spread_order.hpp"

namespace bottleneck_pairing {

// The hull's vertices in counter-clockwise order: one point when all points
// coincide, two when they are collinear.  Precondition: points not empty.
std::vector<Point> convexHull(std::vector<Point> points);

// The sign of ex * py - ey * px for integers ex .. py, or 0 when doubles
// cannot tell it.  Converting each operand, each product and the
// difference rounds by a relative 2^-53 at most, so the computed
// difference lies within 2^-51 of the products' sum from the exact one: a
// difference beyond 2^-50 of that sum has the exact sign.  Only nearly
// collinear triples are left to the exact 128-bit product, which costs
// several times as much.  Inline: the hull filters ask it for every point.
inline int crossSign(double ex, double ey, double px, double py) {
  const double l = ex * py, r = ey * px;
  const double bound = (std::fabs(l) + std::fabs(r)) * 0x1p-50;
  return l - r > bound ? 1 : r - l > bound ? -1 : 0;
}

// Whether p lies on the line through a and b, exactly; when a == b,
// whether p is that point.
bool onLine(const Point& a, const Point& b, const Point& p);

// The most vertices that a hull of a set of `points` points may have for
// it to serve farthest-point queries, which always end at a hull vertex,
// better than the set's own tree (through a tree over the hull, or a walk
// against it): 4096, or an eighth of the set.  (Along circles a hull holds
// about a tenth of the points.)
inline std::size_t hullTreeLimit(std::size_t points) { return std::max<std::size_t>(4096, points / 8); }

// A convex polygon of points of a set, inside its hull, for dropping the
// points that cannot be vertices: the polygon of the set's extreme points
// in eight directions, both ends of each tie.  One pass over the set
// builds it (extend, then prepare); then covers tells about each point.
// Offsets from the first point, kept within 2^40, make the tests fast; a
// set that spans more, or is too thin for a polygon, is not filtered
// (prepare() false).
class ExtremeFilter {
 public:
  explicit ExtremeFilter(const Point& origin) : origin_(origin) { extreme_.fill(origin); }
  void extend(const Point& p) {
    std::int64_t x = 0, y = 0;
    if (__builtin_sub_overflow(p.x, origin_.x, &x) || __builtin_sub_overflow(p.y, origin_.y, &y) || x > kReach ||
        x < -kReach || y > kReach || y < -kReach) {
      wide_ = true;
      return;
    }
    // Directions 0, 45, 90 and 135 degrees, and their opposites.  Where
    // several points tie for a direction's extreme, as points along an edge
    // of the box do, both ends of the tie count, by the key of the direction
    // a quarter turn on: one point of the tie would leave the stretch between
    // it and the next direction's extreme outside the polygon.  Two
    // comparisons a key for the many points that reach no extreme.
    const std::array<std::int64_t, 4> keys{x, x + y, y, y - x};
    for (std::size_t d = 0; d < 4; ++d) {
      if (keys[d] >= high_[d]) [[unlikely]]
        reach(d, keys, p);
      if (keys[d] <= low_[d]) [[unlikely]]
        reach(d + 4, keys, p);
    }
  }
  // Sets up the polygon, and its strips when asked; false when there is
  // none to filter with.
  bool prepare(bool withStrips);
  // The first and the last extreme in (x, y) order: the ends of the set
  // when it lies on one line.  Nothing when it spans too wide.
  std::optional<std::pair<Point, Point>> ends() const;
  // Whether any point p lies in one of the strips, and so in the polygon:
  // a few operations, where covers may go on to test the edges.
  bool inStrips(const Point& p) const {
    std::int64_t x = 0, y = 0;
    return !__builtin_sub_overflow(p.x, origin_.x, &x) && !__builtin_sub_overflow(p.y, origin_.y, &y) && inStrip(x, y);
  }
  // The polygon's vertices, once prepared.
  std::vector<Point> vertices() const {
    std::vector<Point> all;
    for (const Edge& e : edges_) all.push_back({origin_.x + e.x, origin_.y + e.y});
    return all;
  }
  // Whether p lies in the polygon, its boundary included: then it is no
  // vertex of the set's hull unless it is one of the polygon's own
  // (vertices()), since the rest of the boundary lies between two points
  // of the set.  Inline: every point of a level asks.
  [[gnu::always_inline]] bool covers(const Point& p) const {
    const std::int64_t x = p.x - origin_.x, y = p.y - origin_.y;
    if (inStrip(x, y)) return true;
    // The edge that the last point outside failed first: consecutive points
    // of a level tend to lie near each other, beyond the same edge.
    if (!inside(edges_[last_], x, y)) return false;
    for (std::size_t e = 0; e < edges_.size(); ++e)
      if (e != last_ && !inside(edges_[e], x, y)) {
        last_ = e;
        return false;
      }
    return true;
  }

 private:
  static constexpr std::int64_t kReach = std::int64_t{1} << 40;
  // Direction d (of 8, counter-clockwise from 0 degrees), whose extreme so
  // far p reaches: a new extreme, or an end of the tie.
  void reach(std::size_t d, const std::array<std::int64_t, 4>& keys, const Point& p) {
    const std::size_t quarter = (d + 2) % 8;
    const std::int64_t side = quarter < 4 ? keys[quarter] : -keys[quarter - 4];
    std::int64_t& extreme = d < 4 ? high_[d] : low_[d - 4];
    if (keys[d % 4] != extreme) {
      extreme = keys[d % 4];
      lowSide_[d] = highSide_[d] = side;
      extreme_[2 * d] = extreme_[2 * d + 1] = p;
      return;
    }
    if (side < lowSide_[d]) {
      lowSide_[d] = side;
      extreme_[2 * d] = p;
    }
    if (side > highSide_[d]) {
      highSide_[d] = side;
      extreme_[2 * d + 1] = p;
    }
  }
  struct Edge {
    std::int64_t x, y, dx, dy;  // the start, as an offset, and the direction
  };
  void setStrips();
  // Whether the offset (x, y) lies in a strip.
  bool inStrip(std::int64_t x, std::int64_t y) const {
    if (x < stripsFrom_ || x > stripsTo_) return false;
    const auto k = std::min(static_cast<std::size_t>(static_cast<double>(x - stripsFrom_) * stripScale_), kStrips - 1);
    return y > strips_[k].low && y < strips_[k].high;
  }
  // Whether the offset (x, y) lies left of the edge or on its line: by
  // doubles when they can tell, else exactly.
  static bool inside(const Edge& e, std::int64_t x, std::int64_t y) {
    const std::int64_t px = x - e.x, py = y - e.y;
    const int sign = crossSign(static_cast<double>(e.dx), static_cast<double>(e.dy), static_cast<double>(px),
                               static_cast<double>(py));
    if (sign != 0) return sign > 0;
    return static_cast<__int128>(e.dx) * py - static_cast<__int128>(e.dy) * px >= 0;
  }
  Point origin_;
  bool wide_ = false;
  // The extreme keys so far (the origin's keys are all 0), and per
  // direction the range of the sideways key among the points that tie for
  // the extreme.
  std::array<std::int64_t, 4> high_{0, 0, 0, 0}, low_{0, 0, 0, 0};
  std::array<std::int64_t, 8> lowSide_{}, highSide_{};
  // Per direction, the points at the low and the high end of that range:
  // in counter-clockwise order around the hull, all of them.
  std::array<Point, 16> extreme_;
  std::vector<Edge> edges_;
  // The polygon's span in x cut into kStrips strips of equal width, and in
  // each a range of y strictly inside the polygon all across the strip (a
  // little beyond its ends): most points of a level fall in one and cost
  // a few operations instead of the edges.
  static constexpr std::size_t kStrips = 64;
  struct Strip {
    std::int64_t low = 0, high = 0;  // inside: low < y < high
  };
  std::array<Strip, kStrips> strips_{};
  std::int64_t stripsFrom_ = 1, stripsTo_ = 0;  // none until prepared
  double stripScale_ = 0;
  mutable std::size_t last_ = 0;
};

// The hull of a stream of points in memory that follows the hull, not the
// stream: points gather in a buffer that is cut down to its hull whenever
// it has doubled since the last cut, and a point inside a polygon of the
// last cut's vertices (all of them when few, else the extremes in eight
// directions), or on its boundary, is dropped at once, since it is no
// vertex of the final hull: the polygon's vertices stay in the buffer, and
// a point between two of them is no vertex of any hull that holds both.
// Gives up, and keeps nothing, once the hull has more than `limit`
// vertices (for a caller that only wants a small hull).  Cost: O(k) for k
// points on spread-out sets, O(k log k) at worst.
class HullBuilder {
 public:
  explicit HullBuilder(std::size_t limit) : limit_(limit) {}
  void add(const Point& p);
  // Adds at(0) .. at(count - 1), each a std::optional<Point> (nothing: no
  // point there), a spread-out sample of them first, so that the filter of
  // the first cut spans the whole set even when the stream sweeps the
  // plane region by region (spread_order.hpp).
  template <class PointAt>
  void addAll(std::size_t count, PointAt at) {
    visitSpreadFirst(count, kFirstCut, [&](std::size_t k) {
      if (const auto p = at(k)) add(*p);
    });
  }
  // The hull, or nothing when it has more than `limit` vertices (or no
  // point came).
  std::vector<Point> take();

 private:
  void cut();
  // Whether p lies in inside_, its boundary included.
  bool covers(const Point& p) const;
  // Sets up the filter for a new inside_.
  void setInside();
  // Holds no point: its minima lie above its maxima.
  static constexpr Box kNoBox{1, 0, 1, 0};
  void findBox();

  // Points gathered before the first cut.
  static constexpr std::size_t kFirstCut = 4096;
  std::size_t limit_;
  std::size_t next_ = kFirstCut;
  bool overflow_ = false;
  std::vector<Point> buffer_;
  std::vector<Point> inside_;  // a convex polygon, counter-clockwise, inside the hull so far
  // Its edges, each from the vertex before: the start and the direction, for
  // a test in doubles where every coordinate is within kNear of the origin;
  // empty when some vertex is not.
  struct Edge {
    std::int64_t x, y;
    double dx, dy;
  };
  static constexpr std::int64_t kNear = std::int64_t{1} << 49;
  std::vector<Edge> edges_;
  Box box_ = kNoBox;             // a box inside inside_
  // The polygon of inside_'s extremes, for its strips: most points of a
  // large set fall in one and skip the edges.
  std::optional<ExtremeFilter> strips_;
};

// The hull's vertices of at(0) .. at(count - 1), count > 0, as convexHull
// gives them, in two passes: only the points outside the polygon of the
// extremes are sorted.  Cost O(k) for k points on spread-out sets, and on
// points along one line; O(k log k) at worst.
// Fewer than kFilterFrom points are sorted at once; from kStripsFrom on,
// the filter also sets up its strips.  kFilterSample spread-out points
// tell whether it is worth asking; from kBuildFrom on, when the filter
// cannot serve, kBuildSample of them tell whether the hull is small.
inline constexpr std::size_t kFilterFrom = 64;
inline constexpr std::size_t kStripsFrom = 1024;
inline constexpr std::size_t kFilterSample = 64;
inline constexpr std::size_t kBuildFrom = std::size_t{1} << 16;
inline constexpr std::size_t kBuildSample = 256;
template <class PointAt>
std::vector<Point> hullOf(std::size_t count, PointAt at) {
  assert(count > 0);
  // Every point, copied and sorted at once; but where a spread-out sample
  // shows that most are no vertices (a million points along a thin ring
  // have a few thousand), the same hull from a builder, whose memory follows the
  // hull: a copy of every point, with the sort's keys 24 bytes a point,
  // would set the peak of the whole solve.  Where most are vertices, the
  // hull takes that memory anyway, and one sort costs less than the
  // builder's repeated cuts.
  const auto ofAll = [&] {
    if (count >= kBuildFrom) {
      std::vector<Point> sample(kBuildSample);
      for (std::size_t j = 0; j < kBuildSample; ++j) sample[j] = at(j * count / kBuildSample);
      if (2 * convexHull(std::move(sample)).size() <= kBuildSample) {
        HullBuilder builder(count);
        builder.addAll(count, [&](std::size_t k) { return std::optional<Point>{at(k)}; });
        return builder.take();
      }
    }
    std::vector<Point> points(count);
    for (std::size_t k = 0; k < count; ++k) points[k] = at(k);
    return convexHull(std::move(points));
  };
  if (count < kFilterFrom) return ofAll();
  ExtremeFilter filter(at(0));
  for (std::size_t k = 0; k < count; ++k) filter.extend(at(k));
  if (!filter.prepare(count >= kStripsFrom)) {
    // Too thin for a polygon: when every point lies on the line through
    // the extremes, its two ends are the hull, as convexHull gives them.
    if (const auto ends = filter.ends()) {
      const auto [a, b] = *ends;
      bool alongLine = true;
      for (std::size_t k = 0; k < count && alongLine; ++k) alongLine = onLine(a, b, at(k));
      if (alongLine) return a == b ? std::vector<Point>{a} : std::vector<Point>{a, b};
    }
    return ofAll();
  }
  // Points along a circle all lie outside, and all are vertices: when most
  // of a spread-out sample lies outside, the filter would only cost.
  std::size_t outside = 0;
  for (std::size_t j = 0; j < kFilterSample; ++j) outside += filter.covers(at(j * count / kFilterSample)) ? 0 : 1;
  if (2 * outside > kFilterSample) return ofAll();
  // Points along the polygon's edges go too (points on the edge of a box,
  // say), but its vertices stay.
  std::vector<Point> kept = filter.vertices();
  for (std::size_t k = 0; k < count; ++k)
    if (const Point p = at(k); !filter.covers(p)) kept.push_back(p);
  return convexHull(std::move(kept));
}

}  // namespace bottleneck_pairing
