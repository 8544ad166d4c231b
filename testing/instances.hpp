// Seeded random instances for the tests: small coordinate ranges so that
// ties, duplicates and pairs at exactly the answer are common, plus collinear
// and all-equal layouts.
#pragma once

#include <cstdint>
#include <random>

#include "bottleneck_pairing/point.hpp"
#include "program/instance.hpp"

enum class Layout { smallGrid, wideRange, collinear, identical, clusters };

inline constexpr Layout kLayouts[] = {Layout::smallGrid, Layout::wideRange, Layout::collinear,
                                      Layout::identical, Layout::clusters};

inline bottleneck_pairing::Instance randomInstance(std::uint64_t seed, std::size_t n, Layout layout) {
  std::mt19937_64 random(seed);
  const auto uniform = [&](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
  };
  const std::int64_t range = uniform(1, 6);
  const std::int64_t slopeX = uniform(-3, 3), slopeY = uniform(-3, 3), offset = uniform(-5, 5);
  const bottleneck_pairing::Point centre{uniform(-3, 3), uniform(-3, 3)};
  const auto point = [&]() -> bottleneck_pairing::Point {
    switch (layout) {
      case Layout::smallGrid:
        return {uniform(-range, range), uniform(-range, range)};
      case Layout::wideRange:
        return {uniform(-1000000000, 1000000000), uniform(-1000000000, 1000000000)};
      case Layout::collinear: {
        const std::int64_t t = uniform(-range, range);
        return {offset + slopeX * t, slopeY * t};
      }
      case Layout::identical:
        return centre;
      case Layout::clusters: {
        const std::int64_t c = uniform(0, 1) * 20;
        return {c + uniform(-1, 1), uniform(-1, 1)};
      }
    }
    return {};
  };
  bottleneck_pairing::Instance instance;
  for (std::size_t i = 0; i < n; ++i) instance.left.push_back(point());
  for (std::size_t i = 0; i < n; ++i) instance.right.push_back(point());
  return instance;
}
