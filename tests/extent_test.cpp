#include <gtest/gtest.h>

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

TEST(Extent, BoxOverflowsButEveryPairFits) {
  // The box spans 4e9 in both axes, so its diagonal does not fit, yet every
  // pair is at most sqrt(8)e9 apart.
  const std::vector<Point> left{{-2000000000, 0}, {2000000000, 0}};
  EXPECT_FALSE(pairBeyondRange(left, {{0, 2000000000}, {0, -2000000000}}));
  EXPECT_FALSE(pairBeyondRange(left, {{0, 2000000000}, {0, -2000000001}}));
}

TEST(Extent, NamesThePairThatOverflows) {
  // Only left 0 and right 0 are more than 3037000499.97 apart.
  const std::vector<Point> left{{-2000000000, 0}, {2000000000, 0}};
  const auto pair = pairBeyondRange(left, {{3100000000, 0}, {0, 0}});
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->left, 0U);
  EXPECT_EQ(pair->right, 0U);
}

}  // namespace
