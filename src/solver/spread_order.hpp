// An order of 0 .. count - 1 that starts with a spread-out sample of it.
//
// A stream in the order of a 2-d tree, or of a search, sweeps the plane
// region by region.  Work that learns from its first items (a hull filter,
// a running bound) then learns about one corner only, and pays for it on
// nearly every later item.  Visiting every (count / sample)-th item first
// lets it learn from the whole set.
//
// Cost: count visits, each index once; no memory.
#pragma once

#include <cstddef>

namespace bottleneck_pairing {

// Calls visit(k) once for every k in 0 .. count - 1: first for the
// `sample` indices j * count / sample, when count is at least four times
// `sample`, then for the rest in order.
template <class Visit>
void visitSpreadFirst(std::size_t count, std::size_t sample, Visit visit) {
  const bool sampled = sample > 0 && count >= 4 * sample;
  if (sampled)
    for (std::size_t j = 0; j < sample; ++j) visit(j * count / sample);
  // The j-th sample index is j * count / sample, and they increase by at
  // least 4, so one cursor skips them all.
  std::size_t j = 0, skip = sampled ? 0 : count;
  for (std::size_t k = 0; k < count; ++k) {
    if (k == skip) {
      ++j;
      skip = j < sample ? j * count / sample : count;
      continue;
    }
    visit(k);
  }
}

}  // namespace bottleneck_pairing
