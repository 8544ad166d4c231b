#include "convex_hull.hpp"

#include <algorithm>
#include <cassert>

namespace bottleneck_pairing {
namespace {

// Twice the signed area of (o, a, b): positive for a left turn.
__int128 turn(const Point& o, const Point& a, const Point& b) {
  const __int128 ax = static_cast<__int128>(a.x) - o.x, ay = static_cast<__int128>(a.y) - o.y;
  const __int128 bx = static_cast<__int128>(b.x) - o.x, by = static_cast<__int128>(b.y) - o.y;
  return ax * by - ay * bx;
}

}  // namespace

std::vector<Point> convexHull(std::vector<Point> points) {
  assert(!points.empty());
  std::sort(points.begin(), points.end(),
            [](const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return points;
  std::vector<Point> hull(2 * points.size());
  std::size_t k = 0;
  for (const Point& p : points) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  const std::size_t lower = k + 1;
  for (std::size_t i = points.size() - 1; i-- > 0;) {
    while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull;
}

void HullBuilder::cut() {
  buffer_ = convexHull(std::move(buffer_));
  if (buffer_.size() > limit_) {
    overflow_ = true;
    buffer_ = {};
    return;
  }
  next_ = 2 * buffer_.size() + 4096;
}

}  // namespace bottleneck_pairing
