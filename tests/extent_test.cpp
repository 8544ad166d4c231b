#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "distance_range.hpp"
#include "solver/extent.hpp"

namespace {

using bottleneck_pairing::pairBeyondRange;
using bottleneck_pairing::Point;

TEST(Extent, AgreesWithEveryPairOnLargeCoordinates) {
  // Four layouts: spread around the limit of 3.04e9 on either side, so that
  // the bounding box often overflows while no single pair does; a small
  // cluster anywhere in the 64-bit range, where only differences matter; the
  // whole 64-bit range; and spans just around 2^62.
  int ran = 0;
  for (std::uint64_t seed = 1; seed <= 4000; ++seed) {
    std::mt19937_64 random(seed);
    const auto uniform = [&](std::int64_t lo, std::int64_t hi) {
      return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
    };
    const std::int64_t shift = uniform(INT64_MIN + 1000, INT64_MAX - 1000);
    const auto coordinate = [&]() -> std::int64_t {
      switch (seed % 4) {
        case 0: return uniform(-3200000000, 3200000000);
        case 1: return shift + uniform(-1000, 1000);
        case 2: return uniform(INT64_MIN, INT64_MAX);
        default: return uniform(-(std::int64_t{1} << 61) - 5, std::int64_t{1} << 61);
      }
    };
    const std::size_t n = std::uniform_int_distribution<std::size_t>(1, 12)(random);
    std::vector<Point> left(n), right(n);
    for (auto* set : {&left, &right})
      for (Point& p : *set) p = {coordinate(), coordinate()};
    const auto pair = pairBeyondRange(left, right);
    ASSERT_EQ(pair.has_value(), anyPairBeyond(left, right)) << "seed " << seed;
    if (pair) {
      ASSERT_TRUE(beyondRange(left[pair->left], right[pair->right])) << "seed " << seed;
    }
    ++ran;
  }
  EXPECT_EQ(ran, 4000);
}

TEST(Extent, AgreesWithEveryPairOnShapedSets) {
  // Shapes that random points rarely make: most points inside the hull, every
  // point on one line, a few points repeated, runs of collinear points along
  // the hull's edges.  Each spans about the limit of 3.04e9, anywhere in the
  // 64-bit range.
  enum class Shape { ringAndInside, collinear, repeated, grid };
  for (const Shape shape : {Shape::ringAndInside, Shape::collinear, Shape::repeated, Shape::grid}) {
    for (std::uint64_t seed = 1; seed <= 500; ++seed) {
      std::mt19937_64 random(seed);
      const auto uniform = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
      };
      const std::int64_t span = uniform(2'900'000'000, 3'200'000'000);
      const std::int64_t margin = 4'000'000'000;
      const std::int64_t cx = uniform(INT64_MIN + margin, INT64_MAX - margin);
      const std::int64_t cy = uniform(INT64_MIN + margin, INT64_MAX - margin);
      std::int64_t a = 0, b = 0;
      while (a == 0 && b == 0) a = uniform(-3, 3), b = uniform(-3, 3);
      std::vector<Point> distinct;
      for (int k = 0; k < 3; ++k)
        distinct.push_back({cx + uniform(-span * 3 / 8, span * 3 / 8),
                            cy + uniform(-span * 3 / 8, span * 3 / 8)});
      // A 5 x 5 lattice whose diagonal is within 0.1 % of the limit.
      const double limit = 3037000499.97605;
      const double latticeStretch = 1 + static_cast<double>(uniform(-1000, 1000)) * 1e-6;
      const std::int64_t step = std::llround(limit * latticeStretch / (4 * std::sqrt(2.0)));
      const auto point = [&]() -> Point {
        switch (shape) {
          case Shape::ringAndInside: {
            // Scaled below so that only the farthest pairs decide.
            const double angle = std::uniform_real_distribution<double>(0, 6.283185307179586)(random);
            const double inside = static_cast<double>(uniform(0, 100)) / 100 * 0.7;
            const double radius = uniform(0, 3) == 0 ? 1 : inside;
            return {std::llround(1e6 * radius * std::cos(angle)),
                    std::llround(1e6 * radius * std::sin(angle))};
          }
          case Shape::collinear: {
            const std::int64_t t = uniform(-span / 2, span / 2) / std::max(std::abs(a), std::abs(b));
            return {cx + a * t, cy + b * t};
          }
          case Shape::repeated: return distinct[static_cast<std::size_t>(uniform(0, 2))];
          default: return {cx + step * uniform(-2, 2), cy + step * uniform(-2, 2)};
        }
      };
      const std::size_t n = std::uniform_int_distribution<std::size_t>(1, 40)(random);
      std::vector<Point> left(n), right(n);
      for (auto* set : {&left, &right})
        for (Point& p : *set) p = point();
      if (shape == Shape::ringAndInside) {
        // The farthest pair within 0.01 % of the limit, so that the answer
        // turns on one or two hull vertices.
        double farthest = 1;
        for (const Point& p : left)
          for (const Point& q : right)
            farthest = std::max(farthest, std::hypot(static_cast<double>(p.x - q.x),
                                                     static_cast<double>(p.y - q.y)));
        const double stretch = 1 + static_cast<double>(uniform(-100, 100)) * 1e-6;
        const double scale = limit * stretch / farthest;
        for (auto* set : {&left, &right})
          for (Point& p : *set)
            p = {cx + std::llround(static_cast<double>(p.x) * scale),
                 cy + std::llround(static_cast<double>(p.y) * scale)};
      }
      const auto pair = pairBeyondRange(left, right);
      const int shapeNumber = static_cast<int>(shape);
      ASSERT_EQ(pair.has_value(), anyPairBeyond(left, right))
          << "shape " << shapeNumber << " seed " << seed;
      if (pair) {
        ASSERT_TRUE(beyondRange(left[pair->left], right[pair->right]))
            << "shape " << shapeNumber << " seed " << seed;
      }
    }
  }
}

TEST(Extent, BoxOverflowsButEveryPairFits) {
  // The box spans 4e9 in both axes, so its diagonal does not fit, yet every
  // pair is at most sqrt(8)e9 apart.
  const std::vector<Point> left{{-2000000000, 0}, {2000000000, 0}};
  EXPECT_FALSE(pairBeyondRange(left, std::vector<Point>{{0, 2000000000}, {0, -2000000000}}));
  EXPECT_FALSE(pairBeyondRange(left, std::vector<Point>{{0, 2000000000}, {0, -2000000001}}));
}

TEST(Extent, NamesThePairThatOverflows) {
  // Only left 0 and right 0 are more than 3037000499.97 apart.
  const std::vector<Point> left{{-2000000000, 0}, {2000000000, 0}};
  const auto pair = pairBeyondRange(left, std::vector<Point>{{3100000000, 0}, {0, 0}});
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->left, 0U);
  EXPECT_EQ(pair->right, 0U);
}

}  // namespace
