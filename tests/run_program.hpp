// Runs the built program on a given standard input and captures what it says.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
  std::string pattern =
      (std::filesystem::temp_directory_path() / "bottleneck-pairing-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const std::string base = pattern;
  std::ofstream(base + "/in", std::ios::binary) << input;
  std::string command = "'" PROGRAM_PATH "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  command += " <'" + base + "/in' >'" + base + "/out' 2>'" + base + "/err'";
  const int raw = std::system(command.c_str());
  ProgramResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = readWholeFile(base + "/out");
  result.err = readWholeFile(base + "/err");
  std::filesystem::remove_all(base);
  return result;
}
