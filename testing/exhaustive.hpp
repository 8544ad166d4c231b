// Independent answers for tiny instances, by trying every pairing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "bottleneck_pairing/point.hpp"

// max over all one-to-one maps p of the smaller set into the larger of
// min_i distance(i, p[i]).  Every ordering of the larger set's indices gives
// one, to its first m places: each map many times over, which is fine for
// the tiny sets this is for.
inline std::int64_t exhaustiveBottleneck(const std::vector<bottleneck_pairing::Point>& left,
                                         const std::vector<bottleneck_pairing::Point>& right) {
  const bool leftSmaller = left.size() <= right.size();
  const auto& smaller = leftSmaller ? left : right;
  const auto& larger = leftSmaller ? right : left;
  std::vector<std::size_t> partner(larger.size());
  std::iota(partner.begin(), partner.end(), std::size_t{0});
  std::int64_t best = -1;
  do {
    std::int64_t worst = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < smaller.size(); ++i)
      worst = std::min(worst, bottleneck_pairing::distance(smaller[i], larger[partner[i]]));
    best = std::max(best, worst);
  } while (std::next_permutation(partner.begin(), partner.end()));
  return best;
}
