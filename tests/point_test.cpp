/*
 * Checks how a point is read from a stream and how squared distances are computed. Reading is
 * judged by both the stream state and the point left behind, since a failed read can still change
 * a coordinate. Distances are compared in both argument orders.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "program/point.hpp"

namespace {

using bottleneck_pairing::Point;

TEST(PointReading, AcceptsFormattedIntegers) {
  struct Case {
    const char* text;
    Point expected;
    bool ok;
  };
  const Case cases[] = {
      {"3 -4", {3, -4}, true},
      {"  +3\n-4", {3, -4}, true},
      {"\t7\t8 9", {7, 8}, true},
      {"-9223372036854775808 9223372036854775807",
       {INT64_MIN, INT64_MAX}, true},
      {"5", {5, 0}, false},          // input ends: y keeps its value
      {"5 x", {5, 0}, false},        // not a number: the field becomes 0
      {"9223372036854775808 1", {INT64_MAX, 0}, false},  // saturates, then stays failed
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    Point p;
    in >> p;
    EXPECT_EQ(p, c.expected) << c.text;
    // Uses fail() because reading the last number may set the end-of-input flag even on success.
    EXPECT_EQ(!in.fail(), c.ok) << c.text;
  }
}

TEST(PointReading, FailedStreamLeavesPointUntouched) {
  std::istringstream in("");
  // Values other than 0 would reveal a coordinate being reset.
  Point p{11, 12};
  in >> p;
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(p, (Point{11, 12}));
}

TEST(SquaredDistance, IsExactAndSymmetric) {
  struct Case {
    Point a, b;
    std::int64_t expected;
  };
  // The fourth case is 2 * 2000000000^2, still below the 64-bit limit; 3037000499 is the largest
  // integer whose square fits.
  const Case cases[] = {
      {{0, 0}, {3, 4}, 25},
      {{3, 4}, {0, 0}, 25},
      {{3, 4}, {3, 4}, 0},
      {{-1000000000, -1000000000}, {1000000000, 1000000000}, 8000000000000000000},
      {{-3037000499, 0}, {0, 0}, 9223372030926249001},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bottleneck_pairing::distance(c.a, c.b), c.expected);
    EXPECT_EQ(bottleneck_pairing::distance(c.b, c.a), c.expected);
  }
}

}  // namespace
