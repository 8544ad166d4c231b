// A shared library over the installed library, as every language binding is:
// the archive must be position-independent for this to link.
#include <bottleneck_pairing/bottleneck_pairing.hpp>

#include <cstdint>
#include <span>

// The worked example's answer, 81, from points in a plain array.
extern "C" std::int64_t binding_worked_example() {
  using bottleneck_pairing::Point;
  const Point points[] = {{0, 0}, {10, 0}, {1, 0}, {11, 0}};
  const std::span<const Point> all(points);
  return bottleneck_pairing::solve(all.first(2), all.last(2)).squared;
}
