// Runs the built program on a given standard input and captures what it says.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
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
// pieces are written one after the other, a pause after each, then
// `endless` is written over and over, up to `endlessLimit` bytes, and the
// pipe is closed only once the program has ended.  A program that waits for more input than it needs, or reads an
// endless token to its end, is killed at the deadline, and timedOut says so.
// With terminalColumns above 0, standard error is a pseudo-terminal that
// wide, taking bytes as they are (no line feed becomes \r\n), and err is what
// reached it.
struct PipeInput {
  std::vector<std::string> pieces;
  std::string endless;  // written repeatedly after the pieces; "" for none
  std::size_t endlessLimit = std::size_t{1} << 30;
  double pauseSeconds = 0.2;  // after each piece, so that the program reads each on its own
  bool closeAfterPieces = false;  // end the input after the pieces instead
};

struct PipeResult {
  bool timedOut = false;
  int status = -1;  // the exit status, or -1 when ended by a signal
  std::string out;
  std::string err;
};

inline PipeResult runProgramThroughPipe(const std::vector<std::string>& arguments,
                                        const PipeInput& input, double deadlineSeconds = 20,
                                        int terminalColumns = 0) {
  using Clock = std::chrono::steady_clock;
  const TemporaryDirectory directory;
  if (directory.path().empty()) return {};
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  int terminal = -1, terminalSide = -1;
  if (terminalColumns > 0) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(terminalColumns);
    if (::openpty(&terminal, &terminalSide, nullptr, nullptr, &size) != 0) return {};
    termios raw{};
    ::tcgetattr(terminalSide, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(terminalSide, TCSANOW, &raw);
  }
  const std::string outPath = directory / "out", errPath = directory / "err";
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[0], 0);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = terminalSide >= 0 ? terminalSide
                                      : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (terminal >= 0) ::close(terminal);
    std::vector<char*> argv{const_cast<char*>(PROGRAM_PATH)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(PROGRAM_PATH, argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[0]);
  std::string fromTerminal;
  // Drains the terminal's side, so that the program never waits on a full
  // buffer; once the program has ended, down to the end.
  const auto readTerminal = [&] {
    char bytes[4096];
    for (ssize_t got; terminal >= 0 && (got = ::read(terminal, bytes, sizeof bytes)) > 0;)
      fromTerminal.append(bytes, static_cast<std::size_t>(got));
  };
  if (terminal >= 0) {
    ::close(terminalSide);
    ::fcntl(terminal, F_SETFL, O_NONBLOCK);
  }
  int in = pipeEnds[1];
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
  bool ended = false;
  for (;;) {
    readTerminal();
    if (ended || ::waitpid(child, &raw, WNOHANG) == child) break;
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
    if (next.empty() && input.closeAfterPieces && in >= 0) {
      ::close(in);
      in = -1;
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
        // In steps, so that the terminal is drained meanwhile.
        for (double slept = 0; slept < input.pauseSeconds && !ended; slept += 0.01) {
          readTerminal();
          ::usleep(10000);
          ended = ::waitpid(child, &raw, WNOHANG) == child;
        }
      }
    } else {
      endlessWritten += static_cast<std::size_t>(written);
    }
  }
  if (in >= 0) ::close(in);
  std::signal(SIGPIPE, previousPipeAction);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = readWholeFile(outPath);
  if (terminal >= 0) {
    readTerminal();
    ::close(terminal);
    result.err = fromTerminal;
  } else {
    result.err = readWholeFile(errPath);
  }
  return result;
}
