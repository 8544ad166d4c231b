// Runs the built program on a given standard input and captures what it says.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "temporary_directory.hpp"

struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline ProgramResult runProgram(const std::vector<std::string>& arguments, const std::string& input) {
  const TemporaryDirectory directory;
  if (directory.path().empty()) return {};
  std::ofstream(directory / "in", std::ios::binary) << input;
  std::string command = "'" PROGRAM_PATH "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  command += " <'" + (directory / "in") + "' >'" + (directory / "out") + "' 2>'" +
             (directory / "err") + "'";
  const int raw = std::system(command.c_str());
  ProgramResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = readWholeFile(directory / "out");
  result.err = readWholeFile(directory / "err");
  return result;
}

// Runs the built program with standard input a pipe that stays open: the
// pieces are written one after the other, a pause between them, then
// `endless` is written over and over, up to `endlessLimit` bytes, and the
// pipe is closed only once the program has ended.  A program that waits for more input than it needs, or reads an
// endless token to its end, is killed at the deadline, and timedOut says so.
struct PipeInput {
  std::vector<std::string> pieces;
  std::string endless;  // written repeatedly after the pieces; "" for none
  std::size_t endlessLimit = std::size_t{1} << 30;
};

struct PipeResult {
  bool timedOut = false;
  int status = -1;  // the exit status, or -1 when ended by a signal
  std::string out;
  std::string err;
};

inline PipeResult runProgramThroughPipe(const std::vector<std::string>& arguments,
                                        const PipeInput& input, double deadlineSeconds = 20) {
  using Clock = std::chrono::steady_clock;
  const TemporaryDirectory directory;
  if (directory.path().empty()) return {};
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  const std::string outPath = directory / "out", errPath = directory / "err";
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[0], 0);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(PROGRAM_PATH)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(PROGRAM_PATH, argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[0]);
  const int in = pipeEnds[1];
  ::fcntl(in, F_SETFL, O_NONBLOCK);
  // A program that ends early closes the pipe: that is a write error here,
  // not a signal that ends the test.
  const auto previousPipeAction = std::signal(SIGPIPE, SIG_IGN);
  const auto deadline = Clock::now() + std::chrono::duration<double>(deadlineSeconds);
  // The endless text in blocks of whole repetitions, so that it goes out in
  // large writes.
  std::string block;
  while (!input.endless.empty() && block.size() < 65536) block += input.endless;
  PipeResult result;
  int raw = 0;
  std::size_t piece = 0, offset = 0, endlessWritten = 0;
  bool writing = true;
  for (;;) {
    if (::waitpid(child, &raw, WNOHANG) == child) break;
    if (Clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &raw, 0);
      result.timedOut = true;
      break;
    }
    std::string_view next;
    if (writing && piece < input.pieces.size()) {
      next = std::string_view(input.pieces[piece]).substr(offset);
    } else if (writing && !block.empty() && endlessWritten < input.endlessLimit) {
      next = std::string_view(block).substr(endlessWritten % block.size());
    }
    if (next.empty()) {
      ::usleep(10000);  // everything is written; the pipe stays open
      continue;
    }
    const ssize_t written = ::write(in, next.data(), std::min<std::size_t>(next.size(), 65536));
    if (written < 0) {
      if (errno != EAGAIN) writing = false;
      if (errno == EAGAIN) ::usleep(1000);
      continue;
    }
    if (piece < input.pieces.size()) {
      offset += static_cast<std::size_t>(written);
      if (offset == input.pieces[piece].size()) {
        ++piece;
        offset = 0;
        ::usleep(200000);  // so that the program reads each piece on its own
      }
    } else {
      endlessWritten += static_cast<std::size_t>(written);
    }
  }
  ::close(in);
  std::signal(SIGPIPE, previousPipeAction);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = readWholeFile(outPath);
  result.err = readWholeFile(errPath);
  return result;
}
