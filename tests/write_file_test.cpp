#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "run_program.hpp"
#include "temporary_directory.hpp"
#include "program/write_file.hpp"

namespace {

using bottleneck_pairing::WriteError;
using bottleneck_pairing::writeFile;
namespace fs = std::filesystem;

mode_t modeOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST(WriteFile, CreatesANewFileWithTheUsualMode) {
  const TemporaryDirectory directory;
  ASSERT_FALSE(directory.path().empty());
  writeFile(directory / "new.svg", "picture");
  EXPECT_EQ(readWholeFile(directory / "new.svg"), "picture");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(modeOf(directory / "new.svg"), 0666 & ~mask);
  EXPECT_EQ(directory.names(), std::set<std::string>{"new.svg"}) << "no temporary file left";
}

TEST(WriteFile, ReplacesAnExistingFileAndKeepsItsMode) {
  const TemporaryDirectory directory;
  ASSERT_FALSE(directory.path().empty());
  const std::string path = directory / "old.svg";
  std::ofstream(path) << "an older and longer picture";
  ::chmod(path.c_str(), 0640);
  writeFile(path, "new");
  EXPECT_EQ(readWholeFile(path), "new");
  EXPECT_EQ(modeOf(path), 0640U);
  EXPECT_EQ(directory.names(), std::set<std::string>{"old.svg"});
}

TEST(WriteFile, WritesThroughASymbolicLinkAndKeepsIt) {
  const TemporaryDirectory directory;
  ASSERT_FALSE(directory.path().empty());
  std::ofstream(directory / "target.svg") << "old";
  fs::create_symlink("target.svg", directory / "link.svg");
  writeFile(directory / "link.svg", "new");
  EXPECT_TRUE(fs::is_symlink(directory / "link.svg"));
  EXPECT_EQ(readWholeFile(directory / "target.svg"), "new");
}

TEST(WriteFile, ReportsTheReasonAndLeavesNothingBehind) {
  const TemporaryDirectory directory;
  ASSERT_FALSE(directory.path().empty());
  fs::create_directory(directory / "folder");
  std::ofstream(directory / "plain") << "text";
  // A full device, reached through a link so that nothing outside the
  // directory could ever be replaced.
  fs::create_symlink("/dev/full", directory / "full");
  const struct {
    const char* name;
    int error;
  } cases[] = {
      {"missing/picture.svg", ENOENT},
      {"folder", EISDIR},
      {"folder/", EISDIR},
      {"plain/picture.svg", ENOTDIR},
      {"full", ENOSPC},
  };
  const auto before = directory.names();
  for (const auto& c : cases) {
    try {
      writeFile(directory / c.name, std::string(100000, 'x'));
      ADD_FAILURE() << c.name << ": no error";
    } catch (const WriteError& error) {
      EXPECT_STREQ(error.what(), std::strerror(c.error)) << c.name;
    }
    EXPECT_EQ(directory.names(), before) << c.name;
    EXPECT_TRUE(fs::is_empty(directory / "folder")) << c.name;
  }
  EXPECT_EQ(readWholeFile(directory / "plain"), "text");
}

TEST(WriteFile, AFailureMidwayKeepsTheOldFile) {
  const TemporaryDirectory directory;
  ASSERT_FALSE(directory.path().empty());
  const std::string path = directory / "old.svg";
  std::ofstream(path) << "old";
  // A file size limit makes the write fail after the temporary file exists.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 4096;
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string reason;
  try {
    writeFile(path, std::string(100000, 'x'));
  } catch (const WriteError& error) {
    reason = error.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(reason, std::strerror(EFBIG));
  EXPECT_EQ(readWholeFile(path), "old");
  EXPECT_EQ(directory.names(), std::set<std::string>{"old.svg"}) << "no temporary file left";
}

}  // namespace
