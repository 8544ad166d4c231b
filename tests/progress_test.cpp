/*
 * Checks the progress line built from a run state and the elapsed seconds, with one or more cases
 * for each stage listed. The text is compared whole, so units, decimals and rounding are all
 * fixed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "program/progress.hpp"

namespace {

using bottleneck_pairing::progressLine;
using bottleneck_pairing::RunStage;
using bottleneck_pairing::RunState;

// The threshold is shown as a distance, the probe under way counted from 1.
TEST(Progress, LinesSayTheStageAndWhereItIs) {
  // 3 << 19 bytes is 1.5 * 2^20, hence 1.5 MiB. Six probes done means probe 7 is under way, and a
  // squared threshold of 81 shows as 9.000. Seconds are rounded: 2.6 becomes 3.
  const struct {
    RunState state;
    double seconds;
    std::string line;
  } cases[] = {
      {{RunStage::reading, 3 << 19, 0, 0, 0}, 1.2, "reading, 1.5 MiB so far, 1 s"},
      {{RunStage::building, 0, 0, 0, 0}, 2.6, "building, 3 s"},
      {{RunStage::probing, 0, 0, 81, 1000000}, 4, "probing 9.000 (probe 1), 1000000 unpaired, 4 s"},
      {{RunStage::probing, 0, 6, 2, 1}, 61, "probing 1.414 (probe 7), 1 unpaired, 61 s"},
      {{RunStage::probing, 0, 2, std::uint64_t{INT64_MAX}, 3}, 5,
       "probing 3037000499.976 (probe 3), 3 unpaired, 5 s"},
      {{RunStage::certifying, 0, 9, 81, 0}, 70, "certifying, 70 s"},
      {{RunStage::drawing, 0, 9, 81, 0}, 71, "drawing the picture, 71 s"},
  };
  for (const auto& c : cases) EXPECT_EQ(progressLine(c.state, c.seconds), c.line);
}

}  // namespace
