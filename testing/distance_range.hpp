// Whether squared distances fit in a signed 64-bit integer, decided in 128-bit
// unsigned arithmetic (which holds the square of any 64-bit difference
// exactly), independently of the library's own range check.
#pragma once

#include <cstdint>
#include <vector>

#include "bottleneck_pairing/point.hpp"

// Whether (a.x-b.x)^2 + (a.y-b.y)^2 exceeds 2^63 - 1.
inline bool beyondRange(const bottleneck_pairing::Point& a, const bottleneck_pairing::Point& b) {
  using Wide = unsigned __int128;
  const auto gap = [](std::int64_t u, std::int64_t v) {
    return u > v ? Wide(u) - Wide(v) : Wide(v) - Wide(u);
  };
  const Wide dx = gap(a.x, b.x), dy = gap(a.y, b.y);
  const Wide limit = INT64_MAX;
  if (dx > limit || dy > limit) return true;
  return dx * dx + dy * dy > limit;
}

// The exact answer by trying every pair: is some pair beyond the range?
inline bool anyPairBeyond(const std::vector<bottleneck_pairing::Point>& left,
                          const std::vector<bottleneck_pairing::Point>& right) {
  for (const auto& a : left)
    for (const auto& b : right)
      if (beyondRange(a, b)) return true;
  return false;
}
