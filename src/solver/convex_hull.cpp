#include "convex_hull.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace bottleneck_pairing {
namespace {

// Twice the signed area of (o, a, b): positive for a left turn.
__int128 turn(const Point& o, const Point& a, const Point& b) {
  const __int128 ax = static_cast<__int128>(a.x) - o.x, ay = static_cast<__int128>(a.y) - o.y;
  const __int128 bx = static_cast<__int128>(b.x) - o.x, by = static_cast<__int128>(b.y) - o.y;
  return ax * by - ay * bx;
}

// Whether (o, a, b) turns left.
bool leftTurn(const Point& o, const Point& a, const Point& b) {
  std::int64_t ax = 0, ay = 0, bx = 0, by = 0;
  if (!__builtin_sub_overflow(a.x, o.x, &ax) && !__builtin_sub_overflow(a.y, o.y, &ay) &&
      !__builtin_sub_overflow(b.x, o.x, &bx) && !__builtin_sub_overflow(b.y, o.y, &by)) {
    const int sign = crossSign(static_cast<double>(ax), static_cast<double>(ay), static_cast<double>(bx),
                               static_cast<double>(by));
    if (sign != 0) return sign > 0;
  }
  return turn(o, a, b) > 0;
}

// Below this span in x and in y, offsets from the box's low corner fit in
// 31 bits: two of them pack into one 64-bit sort key, and every cross
// product of two offset differences (each below 2^31 in magnitude) is
// exact in 64 bits.
constexpr std::uint64_t kNarrowSpan = std::uint64_t{1} << 31;

// Andrew's monotone chain over at(0) .. at(n - 1), distinct and sorted by
// (x, y), where left(o, a, b) tells whether (o, a, b) turns left: the
// hull's vertices, counter-clockwise from the first, collinear ones
// dropped; every item when there are fewer than three.
template <class T, class At, class Left>
std::vector<T> monotoneChain(std::size_t n, At at, Left left) {
  std::vector<T> hull(n < 3 ? n : 2 * n);
  if (n < 3) {
    for (std::size_t i = 0; i < n; ++i) hull[i] = at(i);
    return hull;
  }
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const T p = at(i);
    while (k >= 2 && !left(hull[k - 2], hull[k - 1], p)) --k;
    hull[k++] = p;
  }
  const std::size_t lower = k + 1;
  for (std::size_t i = n - 1; i-- > 0;) {
    const T p = at(i);
    while (k >= lower && !left(hull[k - 2], hull[k - 1], p)) --k;
    hull[k++] = p;
  }
  hull.resize(k - 1);
  return hull;
}

// Sorts keys below 2^63, each x << 32 | y for offsets x and y below 2^31.
// Many keys go by x alone, in radix passes of 11 bits, least significant
// first, each a stable scatter by one digit, skipping a digit that all
// keys share; then each run of keys with one x, in the order the passes
// left them, by y.  Along a curve nearly every point of a relabel level is
// a hull vertex (on two concentric circles the levels' hulls were a
// quarter of the solve, their sort a tenth), and a comparison sort
// mispredicts about every other comparison of such keys;
// ties in x are few except on grids and lines, whose runs std::sort
// serves.  Few keys go to std::sort, which costs less than the passes.
void sortKeys(std::vector<std::uint64_t>& keys) {
  constexpr std::size_t kRadixFrom = 1024;
  if (keys.size() < kRadixFrom) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  constexpr int kBits = 11, kDigits = 3;  // 33 bits cover x's 31
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  const auto digit = [](std::uint64_t key, int d) { return (key >> (32 + d * kBits)) & (kBuckets - 1); };
  std::vector<std::uint32_t> count(kDigits * kBuckets, 0);
  for (const std::uint64_t key : keys)
    for (int d = 0; d < kDigits; ++d) ++count[d * kBuckets + digit(key, d)];
  std::vector<std::uint64_t> other(keys.size());
  for (int d = 0; d < kDigits; ++d) {
    std::uint32_t* start = count.data() + d * kBuckets;
    if (start[digit(keys[0], d)] == keys.size()) continue;
    std::uint32_t sum = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) sum += std::exchange(start[b], sum);
    for (const std::uint64_t key : keys) other[start[digit(key, d)]++] = key;
    keys.swap(other);
  }
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t j = i + 1;
    while (j < keys.size() && keys[j] >> 32 == keys[i] >> 32) ++j;
    if (j - i > 1) std::sort(keys.begin() + static_cast<std::ptrdiff_t>(i), keys.begin() + static_cast<std::ptrdiff_t>(j));
    i = j;
  }
}

// convexHull for points whose box spans less than kNarrowSpan both ways:
// the same hull, but sorted as single integers and turned in 64 bits,
// which costs a fraction of the general path's comparisons of pairs and
// its doubles with a 128-bit fallback.  Points along a line need that
// fallback at every step, since doubles cannot tell an exact zero.
std::vector<Point> narrowHull(const std::vector<Point>& points, std::int64_t minX, std::int64_t minY) {
  std::vector<std::uint64_t> keys(points.size());
  for (std::size_t k = 0; k < points.size(); ++k)
    keys[k] = static_cast<std::uint64_t>(points[k].x - minX) << 32 | static_cast<std::uint64_t>(points[k].y - minY);
  sortKeys(keys);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  using Offset = std::pair<std::int64_t, std::int64_t>;  // from (minX, minY)
  const auto at = [&](std::size_t k) {
    return Offset{static_cast<std::int64_t>(keys[k] >> 32), static_cast<std::int64_t>(keys[k] & 0xffffffffu)};
  };
  const auto left = [](const Offset& o, const Offset& a, const Offset& b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first) > 0;
  };
  const std::vector<Offset> hull = monotoneChain<Offset>(keys.size(), at, left);
  std::vector<Point> result(hull.size());
  for (std::size_t j = 0; j < hull.size(); ++j) result[j] = {minX + hull[j].first, minY + hull[j].second};
  return result;
}

}  // namespace

std::vector<Point> convexHull(std::vector<Point> points) {
  assert(!points.empty());
  const Box box = boundingBox(points, {});
  const auto span = [](std::int64_t low, std::int64_t high) {
    return static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
  };
  if (span(box.minX, box.maxX) < kNarrowSpan && span(box.minY, box.maxY) < kNarrowSpan)
    return narrowHull(points, box.minX, box.minY);
  std::sort(points.begin(), points.end(),
            [](const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return monotoneChain<Point>(points.size(), [&](std::size_t i) { return points[i]; }, leftTurn);
}

void HullBuilder::add(const Point& p) {
  if (overflow_) return;
  if (p.x >= box_.minX && p.x <= box_.maxX && p.y >= box_.minY && p.y <= box_.maxY) return;
  if (inside_.size() >= 3 && covers(p)) return;
  buffer_.push_back(p);
  if (buffer_.size() >= next_) cut();
}

std::vector<Point> HullBuilder::take() {
  if (overflow_ || buffer_.empty()) return {};
  // The last cut needs no filter: no point comes after it.
  buffer_ = convexHull(std::move(buffer_));
  if (buffer_.size() > limit_) return {};
  return std::move(buffer_);
}

void HullBuilder::cut() {
  buffer_ = convexHull(std::move(buffer_));
  if (buffer_.size() > limit_) {
    overflow_ = true;
    buffer_ = {};
    inside_ = {};
    edges_ = {};
    return;
  }
  next_ = 2 * buffer_.size() + 4096;
  // The filter: the hull itself when small, else its extreme vertices in
  // eight directions, which keep the hull's order and so stay convex.
  constexpr std::size_t kFilterVertices = 16;
  if (buffer_.size() <= kFilterVertices) {
    inside_ = buffer_;
    setInside();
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
  setInside();
}

bool HullBuilder::covers(const Point& p) const {
  if (strips_ && strips_->inStrips(p)) return true;
  if (edges_.empty() || p.x < -kNear || p.x > kNear || p.y < -kNear || p.y > kNear) {
    for (std::size_t k = 0, previous = inside_.size() - 1; k < inside_.size(); previous = k++)
      if (turn(inside_[previous], inside_[k], p) < 0) return false;
    return true;
  }
  // Every difference below fits in 64 bits.
  for (std::size_t k = 0; k < edges_.size(); ++k) {
    const Edge& e = edges_[k];
    const int sign = crossSign(e.dx, e.dy, static_cast<double>(p.x - e.x), static_cast<double>(p.y - e.y));
    if (sign > 0) continue;
    if (sign < 0 || turn(inside_[k == 0 ? inside_.size() - 1 : k - 1], inside_[k], p) < 0) return false;
  }
  return true;
}

void HullBuilder::setInside() {
  edges_.clear();
  const bool near = std::all_of(inside_.begin(), inside_.end(), [](const Point& v) {
    return v.x >= -kNear && v.x <= kNear && v.y >= -kNear && v.y <= kNear;
  });
  if (near && inside_.size() >= 3)
    for (std::size_t k = 0, previous = inside_.size() - 1; k < inside_.size(); previous = k++) {
      const Point& a = inside_[previous];
      const Point& b = inside_[k];
      edges_.push_back({a.x, a.y, static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y)});
    }
  strips_.reset();
  if (inside_.size() >= 3) {
    ExtremeFilter filter(inside_[0]);
    for (const Point& v : inside_) filter.extend(v);
    if (filter.prepare(true)) strips_ = filter;
  }
  findBox();
}

// A box whose corners lie in the filter polygon, so that by convexity
// every point of the box does: most points of a large set fall in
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
    if (covers({box.minX, box.minY}) && covers({box.maxX, box.minY}) && covers({box.maxX, box.maxY}) &&
        covers({box.minX, box.maxY})) {
      box_ = box;
      return;
    }
  }
}

bool onLine(const Point& a, const Point& b, const Point& p) {
  if (a == b) return p == a;
  return turn(a, b, p) == 0;
}

bool ExtremeFilter::prepare(bool withStrips) {
  if (wide_) return false;
  // The extremes in counter-clockwise order of direction lie in that order
  // around the hull.  Repeated ones go, and so does any vertex that does
  // not turn left strictly (ties between extremes), which leaves a convex
  // polygon of points of the set, inside its hull.
  std::vector<Point> polygon;
  for (const Point& p : extreme_)
    if (polygon.empty() || polygon.back() != p) polygon.push_back(p);
  while (polygon.size() > 1 && polygon.back() == polygon.front()) polygon.pop_back();
  for (std::size_t k = 0; polygon.size() >= 3 && k < polygon.size();) {
    const Point& before = polygon[(k + polygon.size() - 1) % polygon.size()];
    const Point& after = polygon[(k + 1) % polygon.size()];
    if (turn(before, polygon[k], after) > 0) {
      ++k;
    } else {
      polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(k));
      k = 0;
    }
  }
  if (polygon.size() < 3) return false;
  edges_.clear();
  for (std::size_t k = 0; k < polygon.size(); ++k) {
    const Point& a = polygon[k];
    const Point& b = polygon[(k + 1) % polygon.size()];
    edges_.push_back({a.x - origin_.x, a.y - origin_.y, b.x - a.x, b.y - a.y});
  }
  if (withStrips) setStrips();
  return true;
}

void ExtremeFilter::setStrips() {
  std::int64_t minX = edges_[0].x, maxX = minX;
  for (const Edge& e : edges_) {
    minX = std::min(minX, e.x);
    maxX = std::max(maxX, e.x);
  }
  if (maxX - minX < static_cast<std::int64_t>(2 * kStrips)) return;
  // The polygon's lowest and highest y at x, in doubles: within a
  // thousandth of a unit for offsets below 2^40, far less than the margin.
  const auto extent = [&](double x) {
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (const Edge& e : edges_) {
      const double ax = static_cast<double>(e.x), bx = static_cast<double>(e.x + e.dx);
      if (e.dx == 0 || x < std::min(ax, bx) || x > std::max(ax, bx)) continue;
      const double y = static_cast<double>(e.y) + (x - ax) * static_cast<double>(e.dy) / static_cast<double>(e.dx);
      low = std::min(low, y);
      high = std::max(high, y);
    }
    return std::pair<double, double>{low, high};
  };
  const double width = static_cast<double>(maxX - minX);
  stripScale_ = static_cast<double>(kStrips) / width;
  for (std::size_t k = 0; k < kStrips; ++k) {
    // A point may fall in the strip beside its own by rounding, so each
    // range holds a unit beyond the strip's ends; the polygon's lower
    // boundary is convex and its upper one concave, so over that stretch
    // the range between them is narrowest at an end.
    const double from = std::max(static_cast<double>(minX), static_cast<double>(minX) + width * static_cast<double>(k) / kStrips - 1);
    const double to = std::min(static_cast<double>(maxX), static_cast<double>(minX) + width * static_cast<double>(k + 1) / kStrips + 1);
    const auto [lowFrom, highFrom] = extent(from);
    const auto [lowTo, highTo] = extent(to);
    const double low = std::ceil(std::max(lowFrom, lowTo) + 1), high = std::floor(std::min(highFrom, highTo) - 1);
    if (!(low < high)) continue;  // an empty range: no point passes
    strips_[k] = {static_cast<std::int64_t>(low), static_cast<std::int64_t>(high)};
  }
  stripsFrom_ = minX;
  stripsTo_ = maxX;
}

std::optional<std::pair<Point, Point>> ExtremeFilter::ends() const {
  if (wide_) return std::nullopt;
  const auto before = [](const Point& p, const Point& q) { return p.x != q.x ? p.x < q.x : p.y < q.y; };
  std::pair<Point, Point> result{extreme_[0], extreme_[0]};
  for (const Point& p : extreme_) {
    if (before(p, result.first)) result.first = p;
    if (before(result.second, p)) result.second = p;
  }
  return result;
}

}  // namespace bottleneck_pairing
