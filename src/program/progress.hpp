// Progress of a long run on standard error: what the program is doing, and
// for how long, redrawn about once a second after the first second; then a
// last line with the totals.
//
// A background thread draws the lines from the latest state that the run
// reports, so that a line comes every second even while one probe takes a
// minute; the reports themselves only store the state under a lock.  On a
// terminal the line is redrawn in place (cut to the terminal's width, so
// that it never wraps) and erased at the end; elsewhere each line is a line
// of its own, for a log.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "solver/solve_progress.hpp"

namespace bottleneck_pairing {

enum class RunStage { reading, building, probing, certifying, drawing };
inline constexpr std::size_t kRunStages = 5;

// What the run last reported.
struct RunState {
  RunStage stage = RunStage::reading;
  std::uint64_t bytesRead = 0;
  std::size_t probes = 0;       // probes finished
  std::uint64_t threshold = 0;  // the squared distance being probed
  std::size_t unpaired = 0;     // left unpaired by the last probe
};

// The line for a state at `seconds` since the start, without a line feed.
std::string progressLine(const RunState& state, double seconds);

struct ProgressSettings {
  int fd = 2;                 // where the lines go
  bool terminal = false;      // redraw one line in place
  bool showReading = true;    // false: draw nothing while the input is read
  bool alwaysTotals = false;  // the totals line even after a run too short for any other
};

class ProgressPrinter {
 public:
  explicit ProgressPrinter(const ProgressSettings& settings);
  // Stops drawing and erases a line drawn in place; prints no totals, so
  // that an error message after a failed run stands alone.
  ~ProgressPrinter();
  ProgressPrinter(const ProgressPrinter&) = delete;
  ProgressPrinter& operator=(const ProgressPrinter&) = delete;

  void bytesRead(std::uint64_t bytes);
  void solving(const SolveProgress& progress);
  void enter(RunStage stage);
  // Stops drawing and prints the totals: probes, and the time of each stage
  // that ran.
  void finish(std::size_t probes);

 private:
  using Clock = std::chrono::steady_clock;
  void draw();
  void stop();
  void changeStage(RunStage stage);  // with the lock held
  void write(const std::string& text) const;

  const ProgressSettings settings_;
  const Clock::time_point start_ = Clock::now();
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  RunState state_;
  Clock::time_point stageStart_ = start_;
  std::array<double, kRunStages> stageSeconds_{};
  std::array<bool, kRunStages> stageRan_{true};
  std::size_t drawnWidth_ = 0;  // the line now on the terminal
  bool drewAny_ = false;
  std::thread thread_;
};

}  // namespace bottleneck_pairing
