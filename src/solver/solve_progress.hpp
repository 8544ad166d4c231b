// What a solve reports while it runs, for a caller that shows progress on
// long runs.  The library prints nothing itself; the hook is called a few
// times per solve (once per stage and once per probe), from the solving
// thread, and costs one test of an empty function when absent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace bottleneck_pairing {

enum class SolveStage {
  building,  // solving a sample, the 2-d trees, the first bound
  probing,   // making maximum pairings at thresholds, converging on the answer
};

struct SolveProgress {
  SolveStage stage = SolveStage::building;
  std::size_t probes = 0;       // probes finished so far
  std::uint64_t threshold = 0;  // probing: the squared distance now being probed
  std::size_t unpaired = 0;     // probing: points the last probe left unpaired (n before the first)
};

using SolveObserver = std::function<void(const SolveProgress&)>;

}  // namespace bottleneck_pairing
