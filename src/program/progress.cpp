#include "progress.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace bottleneck_pairing {
namespace {

constexpr const char* kStageNames[kRunStages] = {"reading", "building", "probing", "certifying",
                                                 "drawing"};

std::string seconds(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f s", decimals, value);
  return text;
}

// The terminal's width in columns, 80 when it does not say.
std::size_t columns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

std::string progressLine(const RunState& state, double elapsed) {
  const std::string time = seconds(elapsed, 0);
  switch (state.stage) {
    case RunStage::reading: {
      char read[48];
      std::snprintf(read, sizeof read, "%.1f MiB",
                    static_cast<double>(state.bytesRead) / (1 << 20));
      return std::string("reading, ") + read + " so far, " + time;
    }
    case RunStage::probing: {
      // Three decimals: enough to watch it converge, short enough for a
      // narrow terminal.
      char threshold[48];
      std::snprintf(threshold, sizeof threshold, "%.3Lf",
                    std::sqrt(static_cast<long double>(state.threshold)));
      return std::string("probing ") + threshold + " (probe " + std::to_string(state.probes + 1) +
             "), " + std::to_string(state.unpaired) + " unpaired, " + time;
    }
    case RunStage::drawing:
      return "drawing the picture, " + time;
    case RunStage::building:
    case RunStage::certifying:
      break;
  }
  return std::string(kStageNames[static_cast<std::size_t>(state.stage)]) + ", " + time;
}

ProgressPrinter::ProgressPrinter(const ProgressSettings& settings)
    : settings_(settings), thread_([this] { draw(); }) {}

ProgressPrinter::~ProgressPrinter() { stop(); }

void ProgressPrinter::bytesRead(std::uint64_t bytes) {
  const std::lock_guard lock(mutex_);
  state_.bytesRead = bytes;
}

void ProgressPrinter::solving(const SolveProgress& progress) {
  const std::lock_guard lock(mutex_);
  const RunStage stage =
      progress.stage == SolveStage::building ? RunStage::building : RunStage::probing;
  if (stage != state_.stage) changeStage(stage);
  state_.probes = progress.probes;
  state_.threshold = progress.threshold;
  state_.unpaired = progress.unpaired;
}

void ProgressPrinter::enter(RunStage stage) {
  const std::lock_guard lock(mutex_);
  if (stage != state_.stage) changeStage(stage);
}

void ProgressPrinter::changeStage(RunStage stage) {
  const Clock::time_point now = Clock::now();
  stageSeconds_[static_cast<std::size_t>(state_.stage)] +=
      std::chrono::duration<double>(now - stageStart_).count();
  stageStart_ = now;
  state_.stage = stage;
  stageRan_[static_cast<std::size_t>(stage)] = true;
}

void ProgressPrinter::finish(std::size_t probes) {
  {
    const std::lock_guard lock(mutex_);
    changeStage(state_.stage);  // closes the time of the last stage
  }
  stop();
  if (!drewAny_ && !settings_.alwaysTotals) return;
  std::string line = "bottleneck-pairing: " + std::to_string(probes) +
                     (probes == 1 ? " probe" : " probes") + " in " +
                     seconds(std::chrono::duration<double>(Clock::now() - start_).count(), 2);
  const char* separator = ": ";
  for (std::size_t k = 0; k < kRunStages; ++k) {
    if (!stageRan_[k]) continue;
    line += separator + std::string(kStageNames[k]) + " " + seconds(stageSeconds_[k], 2);
    separator = ", ";
  }
  write(line + "\n");
}

void ProgressPrinter::draw() {
  std::unique_lock lock(mutex_);
  Clock::time_point next = start_ + std::chrono::seconds(1);
  while (!wake_.wait_until(lock, next, [this] { return stopping_; })) {
    // After a stall (a stopped terminal, say) the next line comes a second
    // after this one, not in a burst.
    const Clock::time_point now = Clock::now();
    while (next <= now) next += std::chrono::seconds(1);
    if (state_.stage == RunStage::reading && !settings_.showReading) continue;
    std::string line = "bottleneck-pairing: " +
                       progressLine(state_, std::chrono::duration<double>(now - start_).count());
    // Written without the lock, so that a slow terminal never holds up the
    // run's reports.
    lock.unlock();
    if (settings_.terminal) {
      // The last column stays free: a line that fills it wraps on some
      // terminals, and \r then returns to the wrong row.
      const std::size_t width = columns(settings_.fd) - 1;
      if (line.size() > width) line.resize(width);
      const std::size_t shown = line.size();
      if (shown < drawnWidth_) line.append(drawnWidth_ - shown, ' ');
      line.insert(line.begin(), '\r');
      write(line);
      drawnWidth_ = shown;
    } else {
      write(line + "\n");
    }
    drewAny_ = true;
    lock.lock();
  }
}

void ProgressPrinter::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (drawnWidth_ > 0) {
    std::string blank(drawnWidth_ + 2, ' ');
    blank.front() = blank.back() = '\r';
    write(blank);
    drawnWidth_ = 0;
  }
}

// Progress is a courtesy: a write that fails is not retried or reported.
void ProgressPrinter::write(const std::string& text) const {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = ::write(settings_.fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace bottleneck_pairing
