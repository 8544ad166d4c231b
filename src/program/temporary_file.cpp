#include "temporary_file.hpp"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace bottleneck_pairing {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gPrevious[std::size(kSignals)];

// What the handler removes, prepared beforehand: it may only make
// async-signal-safe calls, so it cannot build a string.
char gPath[PATH_MAX];
volatile sig_atomic_t gArmed = 0;

extern "C" void removeAndEnd(int signal) {
  if (gArmed != 0) ::unlink(gPath);
  // The signal stays blocked until the handler returns; then its default
  // action ends the process, and the parent sees which signal did it.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kSignals) sigaddset(&set, signal);
  return set;
}

// Holds the signals back for a scope, so that the file and the handler's
// record of it change together.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t set = handledSignals();
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

TemporaryFile::TemporaryFile() {
  const SignalsHeld held;
  struct sigaction action {};
  action.sa_handler = removeAndEnd;
  action.sa_mask = handledSignals();
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], nullptr, &gPrevious[i]);
    // An ignored signal (nohup, a background job) stays ignored.
    if (gPrevious[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &action, nullptr);
  }
}

TemporaryFile::~TemporaryFile() {
  remove();
  const SignalsHeld held;
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    ::sigaction(kSignals[i], &gPrevious[i], nullptr);
}

int TemporaryFile::make(std::string& pattern) {
  const SignalsHeld held;
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return fd;
  path_ = pattern;
  // A name too long for the record is too long for the system as well, so
  // mkstemp has failed before this could be cut.
  std::strncpy(gPath, path_.c_str(), sizeof gPath - 1);
  gArmed = 1;
  return fd;
}

int TemporaryFile::renameTo(const std::string& path) {
  const SignalsHeld held;
  if (::rename(path_.c_str(), path.c_str()) != 0) return errno;
  gArmed = 0;
  path_.clear();
  return 0;
}

void TemporaryFile::remove() {
  if (path_.empty()) return;
  const SignalsHeld held;
  ::unlink(path_.c_str());
  gArmed = 0;
  path_.clear();
}

}  // namespace bottleneck_pairing
