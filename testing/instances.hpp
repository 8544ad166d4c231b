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

// leftSize left points, then rightSize right points, from one stream.
inline bottleneck_pairing::Instance randomInstance(std::uint64_t seed, std::size_t leftSize,
                                                   std::size_t rightSize, Layout layout) {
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
  for (std::size_t i = 0; i < leftSize; ++i) instance.left.push_back(point());
  for (std::size_t i = 0; i < rightSize; ++i) instance.right.push_back(point());
  return instance;
}

inline bottleneck_pairing::Instance randomInstance(std::uint64_t seed, std::size_t n,
                                                   Layout layout) {
  return randomInstance(seed, n, n, layout);
}

// Seeded instances of sizes m != n for the oracle tests: m < n and m > n in
// turn, a set of one point now and then, and now and then the smaller set
// all in one spot, where every one of its points competes for the same far
// points.  `smallest` and `largest` bound the larger size.
inline bottleneck_pairing::Instance unequalInstance(std::uint64_t seed, std::size_t smallest,
                                                    std::size_t largest) {
  std::mt19937_64 random(seed * 104729);
  const std::size_t larger = smallest + 1 + random() % (largest - smallest);
  const std::size_t smaller = seed % 5 == 0 ? 1 : 1 + random() % (larger - 1);
  const bool leftSmaller = seed % 2 == 0;
  auto instance =
      randomInstance(seed, leftSmaller ? smaller : larger, leftSmaller ? larger : smaller,
                     kLayouts[seed % std::size(kLayouts)]);
  if (seed % 7 == 3) {
    auto& points = leftSmaller ? instance.left : instance.right;
    for (auto& p : points) p = points[0];
  }
  return instance;
}
