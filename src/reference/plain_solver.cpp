#include "plain_solver.hpp"

#include <algorithm>
#include <cassert>

#include "pairing.hpp"

namespace bottleneck_pairing {

std::int64_t plainBottleneck(const std::vector<Point>& left, const std::vector<Point>& right) {
  assert(!left.empty() && !right.empty());
  std::vector<std::int64_t> candidates;
  candidates.reserve(left.size() * right.size());
  for (const Point& a : left)
    for (const Point& b : right) candidates.push_back(distance(a, b));
  std::sort(candidates.begin(), candidates.end());
  // Index 0 always admits a pairing of the smaller set and feasibility is monotone, so
  // the feasible indices form a prefix; lo stays inside it, hi past it.
  std::int64_t lo = 0;
  auto hi = static_cast<std::int64_t>(candidates.size());
  while (lo < hi - 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (hasPerfectPairing(left, right, candidates[mid]))
      lo = mid;
    else
      hi = mid;
  }
  return candidates[lo];
}

}  // namespace bottleneck_pairing
