// The vertices of the convex hull of a point set, for queries that need the
// farthest point of a set from anywhere: it is always a hull vertex.
//
// Idea: Andrew's monotone chain on the points sorted by (x, y), dropping
// collinear points, with every orientation test in 128-bit integers (two
// points of one set may differ by more than 2^62 in a coordinate, and the
// cross product of two such differences needs 128 bits).
//
// Cost: O(k log k) for k points; memory O(k).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "bottleneck_pairing/point.hpp"
#include "extent.hpp"
#include "spread_order.hpp"

namespace bottleneck_pairing {

// The hull's vertices in counter-clockwise order: one point when all points
// coincide, two when they are collinear.  Precondition: points not empty.
std::vector<Point> convexHull(std::vector<Point> points);

// The most vertices that a hull of a set of `points` points may have for a
// 2-d tree over it to serve farthest-point queries, which always end at a
// hull vertex, better than the set's own tree: 4096, or an eighth of the
// set.  (Along circles a hull holds about a tenth of the points, and its
// tree still serves a Hall bound's queries in half the time.)
inline std::size_t hullTreeLimit(std::size_t points) { return std::max<std::size_t>(4096, points / 8); }

// The hull of a stream of points in memory that follows the hull, not the
// stream: points gather in a buffer that is cut down to its hull whenever
// it has doubled since the last cut, and a point strictly inside a polygon
// of the last cut's vertices (all of them when few, else the extremes in
// eight directions) is dropped at once, since it is no vertex of the final
// hull.  Gives up, and keeps nothing, once the hull has more than `limit`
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
  bool strictlyInside(const Point& p) const;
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
  Box box_ = kNoBox;             // a box strictly inside inside_
};

}  // namespace bottleneck_pairing
