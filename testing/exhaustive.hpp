// Independent answers for tiny instances, by trying every pairing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "bottleneck_pairing/point.hpp"

// max over all permutations p of min_i distance(left[i], right[p[i]]).
inline std::int64_t exhaustiveBottleneck(const std::vector<bottleneck_pairing::Point>& left,
                                         const std::vector<bottleneck_pairing::Point>& right) {
  std::vector<std::size_t> partner(left.size());
  std::iota(partner.begin(), partner.end(), std::size_t{0});
  std::int64_t best = -1;
  do {
    std::int64_t worst = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < left.size(); ++i)
      worst = std::min(worst, bottleneck_pairing::distance(left[i], right[partner[i]]));
    best = std::max(best, worst);
  } while (std::next_permutation(partner.begin(), partner.end()));
  return best;
}
