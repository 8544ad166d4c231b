#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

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

namespace {

// An unprivileged user for the permission cases when the tests run as root,
// for whom permissions do not apply.
constexpr uid_t kOtherUser = 65534;

struct FileState {
  bool exists = false;
  std::string content;
  ino_t inode = 0;
  uid_t owner = 0;
  mode_t mode = 0;
};

FileState stateOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  return {true, readWholeFile(path), status.st_ino, status.st_uid, status.st_mode & 07777};
}

// writeFile(path, "new") in a child process as the given user (or as the
// test runs, when that is -1): 0, or the errno of the WriteError, or -1 when
// the child could not run as that user.
int writeAs(uid_t user, const std::string& path) {
  int result[2];
  if (::pipe(result) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    int error = 0;
    if (user != static_cast<uid_t>(-1) &&
        (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)) {
      error = -1;
    } else {
      try {
        writeFile(path, "new");
      } catch (const WriteError& failure) {
        // The message is the system's text for the errno; find which.
        for (error = 1; error < 256 && std::string(failure.what()) != std::strerror(error);) ++error;
      }
    }
    [[maybe_unused]] const ssize_t written = ::write(result[1], &error, sizeof error);
    ::_exit(0);
  }
  ::close(result[1]);
  int error = -1;
  if (::read(result[0], &error, sizeof error) != sizeof error) error = -1;
  ::close(result[0]);
  ::waitpid(child, nullptr, 0);
  return error;
}

// Who may write what follows the shell's '>', and an existing file is still
// replaced whole where that is allowed.  The writer is an unprivileged user:
// the one running the tests, or kOtherUser when they run as root.
TEST(WriteFile, PermissionsAsTheShellHasThem) {
  const bool root = ::geteuid() == 0;
  const uid_t writer = root ? kOtherUser : ::geteuid();
  const struct {
    const char* name;
    bool fileExists;
    mode_t fileMode;
    bool ownedByAnother;   // the file belongs to root, not to the writer
    bool writerIsRoot;     // root writes, instead of the unprivileged user
    bool directoryWritable;
    int error;             // the expected errno, 0 for success
    bool replaced;         // a new file took the old one's place
  } cases[] = {
      {"read-only file, writable directory", true, 0444, false, false, true, EACCES, false},
      {"writable file, read-only directory: written in place", true, 0640, false, false, false, 0, false},
      {"new file, read-only directory", false, 0, false, false, false, EACCES, false},
      {"writable file, writable directory: replaced whole", true, 0640, false, false, true, 0, true},
      {"another's file that all may write: written in place, keeps its owner", true, 0666, true, false,
       true, 0, false},
      {"root replaces a user's read-only file and keeps its owner", true, 0444, false, true, true, 0, true},
  };
  for (const auto& c : cases) {
    if (!root && (c.ownedByAnother || c.writerIsRoot)) {
      std::printf("skipped \"%s\": it needs the tests to run as root\n", c.name);
      continue;
    }
    const TemporaryDirectory top;
    ASSERT_FALSE(top.path().empty());
    ::chmod(top.path().c_str(), 0755);
    const std::string directory = top / "d", path = directory + "/picture.svg";
    fs::create_directory(directory);
    if (c.fileExists) {
      std::ofstream(path) << "old";
      ::chmod(path.c_str(), c.fileMode);
    }
    if (root) {
      ::chown(directory.c_str(), writer, writer);
      if (c.fileExists && !c.ownedByAnother) ::chown(path.c_str(), writer, writer);
    }
    ::chmod(directory.c_str(), c.directoryWritable ? 0755 : 0555);
    const FileState before = stateOf(path);

    const int error = writeAs(c.writerIsRoot ? static_cast<uid_t>(-1) : writer, path);
    ::chmod(directory.c_str(), 0755);  // so that the directory can be removed
    ASSERT_NE(error, -1) << c.name << ": could not run as user " << writer;
    EXPECT_EQ(error, c.error) << c.name << ": " << std::strerror(error);
    const FileState after = stateOf(path);
    EXPECT_EQ(after.exists, c.fileExists || c.error == 0) << c.name;
    EXPECT_EQ(after.content, c.error == 0 ? "new" : before.content) << c.name;
    if (c.fileExists) {
      EXPECT_EQ(after.inode != before.inode, c.replaced) << c.name;
      EXPECT_EQ(after.owner, before.owner) << c.name;
      EXPECT_EQ(after.mode, before.mode) << c.name;
    }
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename());
    EXPECT_EQ(names, after.exists ? std::set<std::string>{"picture.svg"} : std::set<std::string>{})
        << c.name << ": no temporary file left";
  }
}

}  // namespace
