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

void HullBuilder::add(const Point& p) {
  if (overflow_) return;
  if (p.x >= box_.minX && p.x <= box_.maxX && p.y >= box_.minY && p.y <= box_.maxY) return;
  if (inside_.size() >= 3 && strictlyInside(p)) return;
  buffer_.push_back(p);
  if (buffer_.size() >= next_) cut();
}

std::vector<Point> HullBuilder::take() {
  if (!overflow_ && !buffer_.empty()) cut();
  return overflow_ ? std::vector<Point>{} : std::move(buffer_);
}

void HullBuilder::cut() {
  buffer_ = convexHull(std::move(buffer_));
  if (buffer_.size() > limit_) {
    overflow_ = true;
    buffer_ = {};
    inside_ = {};
    return;
  }
  next_ = 2 * buffer_.size() + 4096;
  // The filter: the hull itself when small, else its extreme vertices in
  // eight directions, which keep the hull's order and so stay convex.
  constexpr std::size_t kFilterVertices = 16;
  if (buffer_.size() <= kFilterVertices) {
    inside_ = buffer_;
    findBox();
    return;
  }
  const auto key = [](const Point& v, int direction) -> __int128 {
    const __int128 x = v.x, y = v.y;
    switch (direction) {
      case 0: return x;
      case 1: return x + y;
      case 2: return y;
      case 3: return y - x;
      case 4: return -x;
      case 5: return -x - y;
      case 6: return -y;
      default: return x - y;
    }
  };
  std::vector<std::size_t> chosen;
  for (int direction = 0; direction < 8; ++direction) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < buffer_.size(); ++k)
      if (key(buffer_[k], direction) > key(buffer_[best], direction)) best = k;
    chosen.push_back(best);
  }
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  inside_.clear();
  for (const std::size_t k : chosen) inside_.push_back(buffer_[k]);
  findBox();
}

bool HullBuilder::strictlyInside(const Point& p) const {
  for (std::size_t k = 0, previous = inside_.size() - 1; k < inside_.size(); previous = k++)
    if (turn(inside_[previous], inside_[k], p) <= 0) return false;
  return true;
}

// A box whose corners lie strictly inside the filter polygon, so that by
// convexity every point of the box does: most points of a large set fall in
// it and skip the polygon's orientation tests.  Tried around the vertices'
// mean at a few sizes, between the vertices' extremes; none when no size
// fits (a thin polygon).
void HullBuilder::findBox() {
  box_ = kNoBox;
  if (inside_.size() < 3) return;
  __int128 sumX = 0, sumY = 0;
  for (const Point& v : inside_) {
    sumX += v.x;
    sumY += v.y;
  }
  const auto [minX, maxX, minY, maxY] = boundingBox(inside_, {});
  const auto count = static_cast<__int128>(inside_.size());
  const __int128 cx = sumX / count, cy = sumY / count;
  // The fraction of the way from the mean to the extremes, in eighths.
  for (const int eighths : {7, 6, 4, 2}) {
    const auto toward = [&](__int128 from, std::int64_t to) {
      return static_cast<std::int64_t>(from + (static_cast<__int128>(to) - from) * eighths / 8);
    };
    const Box box{toward(cx, minX), toward(cx, maxX), toward(cy, minY), toward(cy, maxY)};
    if (strictlyInside({box.minX, box.minY}) && strictlyInside({box.maxX, box.minY}) &&
        strictlyInside({box.maxX, box.maxY}) && strictlyInside({box.minX, box.maxY})) {
      box_ = box;
      return;
    }
  }
}

}  // namespace bottleneck_pairing
