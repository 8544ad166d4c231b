#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "solver/convex_hull.hpp"

namespace {

using bottleneck_pairing::Point;

__int128 turn(const Point& o, const Point& a, const Point& b) {
  const __int128 ax = static_cast<__int128>(a.x) - o.x, ay = static_cast<__int128>(a.y) - o.y;
  const __int128 bx = static_cast<__int128>(b.x) - o.x, by = static_cast<__int128>(b.y) - o.y;
  return ax * by - ay * bx;
}

// "" when `hull` is the hull of `points`: its vertices are points of the
// set, it turns strictly left at every vertex (no collinear ones), and no
// point lies outside it.  Those three say exactly which vertices it has.
std::string hullFault(const std::vector<Point>& points, const std::vector<Point>& hull) {
  if (hull.empty()) return "empty hull";
  for (const Point& v : hull)
    if (std::find(points.begin(), points.end(), v) == points.end()) return "a vertex is not a point";
  const std::size_t h = hull.size();
  if (h == 1) {
    for (const Point& p : points)
      if (!(p == hull[0])) return "one vertex, but the points differ";
    return "";
  }
  if (h == 2) {
    if (hull[0] == hull[1]) return "a repeated vertex";
    for (const Point& p : points)
      if (turn(hull[0], hull[1], p) != 0) return "two vertices, but the points are not collinear";
    // Both ends of the segment: no point beyond either.
    for (const Point& p : points) {
      const __int128 along = (static_cast<__int128>(p.x) - hull[0].x) * (hull[1].x - hull[0].x) +
                             (static_cast<__int128>(p.y) - hull[0].y) * (hull[1].y - hull[0].y);
      const __int128 length = (static_cast<__int128>(hull[1].x) - hull[0].x) * (hull[1].x - hull[0].x) +
                              (static_cast<__int128>(hull[1].y) - hull[0].y) * (hull[1].y - hull[0].y);
      if (along < 0 || along > length) return "a point beyond the segment";
    }
    return "";
  }
  for (std::size_t k = 0; k < h; ++k)
    if (turn(hull[k], hull[(k + 1) % h], hull[(k + 2) % h]) <= 0) return "not strictly convex";
  for (const Point& p : points)
    for (std::size_t k = 0; k < h; ++k)
      if (turn(hull[k], hull[(k + 1) % h], p) < 0) return "a point outside";
  return "";
}

// Seeded sets with duplicates and collinear runs, in small, large and
// huge coordinates (beyond what a double holds exactly), up to just below
// the span where the hull switches to another arithmetic, in squares and
// diamonds, and within one unit of a steep line, where orientations in
// doubles would err, and on a circle, where every point is a vertex; the
// streaming builder on long streams, so that it cuts its buffer and
// filters points many times, must give the same hull, and the two-pass
// one the very same vertices in the same order.
TEST(ConvexHull, IsTheHullOfItsPointsAndTheBuildersAgree) {
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    std::mt19937_64 random(seed);
    const std::int64_t range = seed % 7 == 5   ? std::int64_t{1} << 60
                               : seed % 7 == 3 ? (std::int64_t{1} << 30) - 1  // the widest narrow span
                               : seed % 3 == 0 ? 4
                               : seed % 3 == 1 ? 1000
                                               : 3'000'000'000;
    const auto coordinate = [&] {
      return std::uniform_int_distribution<std::int64_t>(-range, range)(random);
    };
    // Every thirtieth, 3 000 or so points on a circle (more would make the
    // check above quadratic in earnest).
    const bool circle = seed % 30 == 20 && range > 1000;
    const std::size_t n = circle ? 3000 + random() % 100 : seed % 10 == 0 ? 20000 + random() % 5000 : 1 + random() % 40;
    std::vector<Point> points(n);
    // Every other long stream fills a diamond, where a box around its middle
    // reaches out of the hull long before it reaches the hull's extremes.
    const bool diamond = n >= 20000 && seed % 20 == 10;
    for (Point& p : points) {
      if (circle) {
        const double angle = std::uniform_real_distribution<double>(0, 2 * M_PI)(random);
        p = {std::llround(static_cast<double>(range) * std::cos(angle)),
             std::llround(static_cast<double>(range) * std::sin(angle))};
      } else if (seed % 4 == 0) {
        const std::int64_t t = coordinate() / 2;
        p = {t, 2 * t};  // all on one line
      } else if (seed % 4 == 2 && range > 1000) {
        const std::int64_t t = coordinate() / 4;
        p = {t, 3 * t + static_cast<std::int64_t>(random() % 3) - 1};  // near one line
      } else if (diamond) {
        do p = {coordinate(), coordinate()};
        while (std::abs(p.x) + std::abs(p.y) > range);
      } else {
        p = {coordinate(), coordinate()};
      }
    }
    const std::vector<Point> hull = bottleneck_pairing::convexHull(points);
    ASSERT_EQ(hullFault(points, hull), "") << "seed " << seed << " n " << n;
    ASSERT_EQ(bottleneck_pairing::hullOf(n, [&](std::size_t k) { return points[k]; }), hull) << "seed " << seed;
    bottleneck_pairing::HullBuilder builder(n);
    for (const Point& p : points) builder.add(p);
    std::vector<Point> built = builder.take();
    ASSERT_EQ(hullFault(points, built), "") << "seed " << seed << " n " << n;
    ASSERT_EQ(built.size(), hull.size()) << "seed " << seed;
    // The same points swept in order, as a tree's order sweeps the plane,
    // with every seventh one absent.
    std::vector<Point> swept = points, kept;
    std::sort(swept.begin(), swept.end(), [](const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    for (std::size_t k = 0; k < swept.size(); ++k)
      if (k % 7 != 3) kept.push_back(swept[k]);
    bottleneck_pairing::HullBuilder sweeping(n);
    sweeping.addAll(swept.size(), [&](std::size_t k) {
      return k % 7 == 3 ? std::nullopt : std::optional<Point>{swept[k]};
    });
    built = sweeping.take();
    ASSERT_EQ(hullFault(kept, built), "") << "seed " << seed << " n " << n;
    ASSERT_EQ(built.size(), bottleneck_pairing::convexHull(kept).size()) << "seed " << seed;
  }
}

// Tens of thousands of points on a thin ring: most lie outside the polygon
// of the extremes, so the two-pass filter cannot serve, and few are
// vertices, so the hull comes from the builder; it must be the very hull
// that sorting every point gives.
TEST(ConvexHull, HullOfManyPointsWithFewVerticesIsTheSortedOne) {
  std::mt19937_64 random(11);
  std::vector<Point> points(70000);
  for (Point& p : points) {
    const double angle = std::uniform_real_distribution<double>(0, 2 * M_PI)(random);
    const double radius = std::uniform_real_distribution<double>(0.99e9, 1e9)(random);
    p = {std::llround(radius * std::cos(angle)), std::llround(radius * std::sin(angle))};
  }
  const std::vector<Point> hull = bottleneck_pairing::convexHull(points);
  ASSERT_LT(2 * hull.size(), points.size());
  EXPECT_EQ(bottleneck_pairing::hullOf(points.size(), [&](std::size_t k) { return points[k]; }), hull);
}

// Points along the edges of a box, as in a grid or a frame, and along
// those of a diamond tie for the extremes in long runs.  The filter's
// polygon must still take in every one of them, so that only its own
// vertices are left to sort; the hull stays the sorted one.
TEST(ConvexHull, FilterTakesInPointsAlongTheEdgesOfABoxOrADiamond) {
  constexpr std::int64_t kHalf = 1'000'000'000;
  for (const bool diamond : {false, true}) {
    std::mt19937_64 random(diamond ? 2 : 1);
    std::vector<Point> points(4000);
    for (Point& p : points) {
      const std::int64_t t = std::uniform_int_distribution<std::int64_t>(-kHalf, kHalf)(random);
      const std::int64_t side = random() % 2 == 0 ? kHalf : -kHalf;
      if (diamond)
        p = {t, side > 0 ? kHalf - std::abs(t) : std::abs(t) - kHalf};
      else
        p = random() % 2 == 0 ? Point{t, side} : Point{side, t};
    }
    bottleneck_pairing::ExtremeFilter filter(points[0]);
    for (const Point& p : points) filter.extend(p);
    ASSERT_TRUE(filter.prepare(true)) << "diamond " << diamond;
    const auto outside = std::count_if(points.begin(), points.end(), [&](const Point& p) { return !filter.covers(p); });
    EXPECT_EQ(outside, 0) << "diamond " << diamond;
    EXPECT_EQ(bottleneck_pairing::hullOf(points.size(), [&](std::size_t k) { return points[k]; }),
              bottleneck_pairing::convexHull(points))
        << "diamond " << diamond;
  }
}

// A builder that may keep only a few vertices gives up on points in
// convex position, and keeps a small hull however many points come.
TEST(ConvexHull, BuilderGivesUpPastItsLimit) {
  std::vector<Point> parabola;
  for (std::int64_t x = 0; x < 10000; ++x) parabola.push_back({x, x * x});
  bottleneck_pairing::HullBuilder small(100);
  for (const Point& p : parabola) small.add(p);
  EXPECT_TRUE(small.take().empty());
  bottleneck_pairing::HullBuilder large(20000);
  for (const Point& p : parabola) large.add(p);
  EXPECT_EQ(large.take().size(), parabola.size());
}

}  // namespace
