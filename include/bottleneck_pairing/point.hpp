// Point: a plain record of two signed 64-bit coordinates, and the squared
// Euclidean distance between two points.
//
// Every comparison the solvers make is between exact integer squared
// distances; a square root is taken only to print an answer.
#pragma once

#include <cstdint>

namespace bottleneck_pairing {

struct Point {
  std::int64_t x = 0;
  std::int64_t y = 0;

  friend bool operator==(const Point&, const Point&) = default;
};

// (a.x - b.x)^2 + (a.y - b.y)^2.  Despite the name this is the *square* of the
// Euclidean distance.  Precondition: the result fits in a signed 64-bit
// integer, as it does for coordinates within +-10^9 (and for every pair of an
// instance that solve and certify accept); the sanitizer build traps
// any overflow.
constexpr std::int64_t distance(const Point& a, const Point& b) {
  const std::int64_t dx = a.x - b.x;
  const std::int64_t dy = a.y - b.y;
  return dx * dx + dy * dy;
}

}  // namespace bottleneck_pairing
