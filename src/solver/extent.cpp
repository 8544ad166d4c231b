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

struct Vertex {
  Wide x;
  Wide y;
  std::size_t index;
};

Wide cross(Wide ax, Wide ay, Wide bx, Wide by) { return ax * by - ay * bx; }

// Convex hull without collinear points, counter-clockwise, starting at the
// lowest (then leftmost) vertex.
std::vector<Vertex> hull(std::vector<Vertex> points) {
  std::sort(points.begin(), points.end(), [](const Vertex& a, const Vertex& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  if (points.size() < 3) {
    if (points.size() == 2 && points[0].x == points[1].x && points[0].y == points[1].y)
      points.pop_back();
    return points;
  }
  // Andrew's monotone chain, sorted by (y, x) so that the chain starts at the
  // lowest vertex: the right chain goes up, the left chain comes back down.
  std::vector<Vertex> out(2 * points.size());
  std::size_t k = 0;
  const auto turn = [&](const Vertex& o, const Vertex& a, const Vertex& b) {
    return cross(a.x - o.x, a.y - o.y, b.x - o.x, b.y - o.y);
  };
  for (const Vertex& p : points) {
    while (k >= 2 && turn(out[k - 2], out[k - 1], p) <= 0) --k;
    out[k++] = p;
  }
  const std::size_t lower = k + 1;
  for (std::size_t i = points.size() - 1; i-- > 0;) {
    while (k >= lower && turn(out[k - 2], out[k - 1], points[i]) <= 0) --k;
    out[k++] = points[i];
  }
  out.resize(k - 1);
  return out;
}

// The pair whose difference is the farthest vertex of hull(p) + hull(q).
PointPair farthestPair(const std::vector<Vertex>& p, const std::vector<Vertex>& q, Wide& best) {
  PointPair pair{p[0].index, q[0].index};
  best = -1;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < p.size() || j < q.size()) {
    const Vertex& a = p[i % p.size()];
    const Vertex& b = q[j % q.size()];
    const Wide x = a.x + b.x;
    const Wide y = a.y + b.y;
    if (x * x + y * y > best) {
      best = x * x + y * y;
      pair = {a.index, b.index};
    }
    if (i == p.size()) {
      ++j;
    } else if (j == q.size()) {
      ++i;
    } else {
      const Vertex& a2 = p[(i + 1) % p.size()];
      const Vertex& b2 = q[(j + 1) % q.size()];
      const Wide turn = cross(a2.x - a.x, a2.y - a.y, b2.x - b.x, b2.y - b.y);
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
PointPair farApartAlongAxis(const std::vector<Point>& left, const std::vector<Point>& right,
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
// hull(left) + hull(-right), on coordinates shifted to the box's corner so
// that every sum stays well within 128 bits.
std::optional<PointPair> farthestBeyondRange(const std::vector<Point>& left,
                                             const std::vector<Point>& right, const Box& box) {
  const Wide minX = box.minX, minY = box.minY;
  std::vector<Vertex> shiftedLeft;
  shiftedLeft.reserve(left.size());
  for (std::size_t i = 0; i < left.size(); ++i)
    shiftedLeft.push_back({left[i].x - minX, left[i].y - minY, i});
  std::vector<Vertex> negatedRight;
  negatedRight.reserve(right.size());
  for (std::size_t j = 0; j < right.size(); ++j)
    negatedRight.push_back({minX - right[j].x, minY - right[j].y, j});
  Wide best = 0;
  const PointPair pair =
      farthestPair(hull(std::move(shiftedLeft)), hull(std::move(negatedRight)), best);
  if (best > kLimit) return pair;
  return {};
}

}  // namespace

Box boundingBox(const std::vector<Point>& left, const std::vector<Point>& right) {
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

std::optional<PointPair> pairBeyondRange(const std::vector<Point>& left,
                                         const std::vector<Point>& right) {
  assert(!left.empty() && !right.empty());
  const Box box = boundingBox(left, right);
  const Wide spanX = Wide{box.maxX} - box.minX;
  const Wide spanY = Wide{box.maxY} - box.minY;
  constexpr Wide kHuge = Wide{1} << 62;
  if (spanX >= kHuge || spanY >= kHuge) return farApartAlongAxis(left, right, spanX >= kHuge);
  // A box whose diagonal fits settles almost every instance.
  if (spanX * spanX + spanY * spanY <= kLimit) return {};
  return farthestBeyondRange(left, right, box);
}

}  // namespace bottleneck_pairing

namespace bottleneck_pairing {

void checkInstance(const std::vector<Point>& left, const std::vector<Point>& right) {
  if (left.size() != right.size())
    throw InvalidInstance("the sets differ in size: " + std::to_string(left.size()) +
                          " left points and " + std::to_string(right.size()) + " right points");
  if (left.empty()) throw InvalidInstance("the sets are empty");
  if (const auto far = pairBeyondRange(left, right))
    throw InvalidInstance("left point " + std::to_string(far->left) + " and right point " +
                          std::to_string(far->right) +
                          " are too far apart: their squared distance exceeds "
                          "9223372036854775807 (2^63 - 1)");
}

}  // namespace bottleneck_pairing
