// What a solve did, stage by stage: for the benchmark's anatomy of a row,
// and for anyone studying why an input is slow.
#pragma once

#include <cstddef>
#include <span>

#include "bottleneck_pairing/bottleneck_pairing.hpp"
#include "matcher.hpp"
#include "solve_progress.hpp"

namespace bottleneck_pairing {

struct SolveAnatomy {
  std::size_t probes = 0;     // thresholds at which a maximum pairing was made
  std::size_t bisections = 0;  // of those, probes placed by halving or galloping
  std::size_t secants = 0;     // and probes placed by the secant of the last two
  MatcherWork work;
  std::uint64_t firstBound = kInfinity;  // the farthest-partner bound the search starts below
  // Seconds per stage.
  double estimate = 0;  // solving a sample for the first threshold
  double trees = 0;     // the 2-d trees, the first bound and the matcher
  double augment = 0;   // making the pairings maximum
  double bound = 0;     // the Hall bounds
  double widest = 0;    // the widest searches that end the search
};

// solve(), filling in the anatomy when it is not null and telling the
// observer, when it is set, how far the solve has come.  Timing costs two
// clock readings a stage of a probe, nothing per step.
Pairing solve(std::span<const Point> left, std::span<const Point> right, SolveAnatomy* anatomy,
              const SolveObserver& observer = {});

}  // namespace bottleneck_pairing
