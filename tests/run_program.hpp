// Runs the built program on a given standard input and captures what it says.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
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
