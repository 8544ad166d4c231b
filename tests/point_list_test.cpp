/*
 * Checks the reader of point lists, one point per line, on text in memory and on files. Accepted
 * layouts are compared with the points they should give, and refused ones with the full wording of
 * their error. Text errors start with the line number, and reading through a file puts the path in
 * front of that.
 */
#include "program/point_list.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "program/reader.hpp"
#include "temporary_directory.hpp"

namespace {

using bottleneck_pairing::InputError;
using bottleneck_pairing::Point;
using bottleneck_pairing::readPointFile;
using bottleneck_pairing::readPointList;

TEST(PointList, ReadsEveryLayoutOfAPoint) {
  const struct {
    const char* name;
    // The mixed line ends, indented comments and missing final line feed must leave the points and
    // their order unchanged.
    std::string text;
    std::vector<Point> points;
  } cases[] = {
      {"blanks", "1 2\n-3 +4\n", {{1, 2}, {-3, 4}}},
      {"commas", "1,2\n-3,+4\n", {{1, 2}, {-3, 4}}},
      {"a comma and blanks", " 1 , 2 \n\t3,\t4\n5 ,6\n", {{1, 2}, {3, 4}, {5, 6}}},
      {"no final line feed", "1 2\n3 4", {{1, 2}, {3, 4}}},
      {"CRLF", "# x,y\r\n1,2\r\n\r\n3,4\r\n", {{1, 2}, {3, 4}}},
      {"comments and blank lines", "# guards\n\n  # indented\n1 2\n \t \n3 4\n#", {{1, 2}, {3, 4}}},
      {"the 64-bit ends", "-9223372036854775808 9223372036854775807\n", {{INT64_MIN, INT64_MAX}}},
      {"leading zeros", "007 -0\n", {{7, 0}}},
  };
  for (const auto& c : cases) {
    // Catching the error here reports a wrongly refused case by name and lets the remaining cases
    // run.
    try {
      EXPECT_EQ(readPointList(c.text), c.points) << c.name;
    } catch (const InputError& error) {
      ADD_FAILURE() << c.name << ": " << error.what();
    }
  }
}

TEST(PointList, NamesTheLineOfWhatIsWrong) {
  const struct {
    const char* name;
    // A std::string rather than a C string, because the NUL case needs its length of 8 given
    // explicitly; a C string would end at the NUL. The message shows that byte as a question mark.
    std::string text;
    std::string message;
  } cases[] = {
      {"an empty text", "", "no points: every line is blank or a comment"},
      {"only comments", "# x y\n\n#\n", "no points: every line is blank or a comment"},
      {"a bad token", "1 2\n# c\n3 x4\n", "line 3: y is not a decimal integer: \"x4\""},
      {"a fraction", "1.5 2\n", "line 1: x is not a decimal integer: \"1.5\""},
      {"a lone sign", "+ 2\n", "line 1: x is not a decimal integer: \"+\""},
      {"two signs", "1 +-2\n", "line 1: y is not a decimal integer: \"+-2\""},
      {"beyond 64 bits", "1 9223372036854775808\n",
       "line 1: y is outside the signed 64-bit range: \"9223372036854775808\""},
      {"one coordinate", "1 2\n3\n",
       "line 2: expected two coordinates, \"x y\" or \"x,y\", found one"},
      {"three coordinates", "1 2 3\n",
       "line 1: expected two coordinates, \"x y\" or \"x,y\", but \"3\" follows them"},
      {"two commas", "1,,2\n", "line 1: a coordinate is missing before ','"},
      {"a leading comma", ",1,2\n", "line 1: a coordinate is missing before ','"},
      {"a trailing comma", "1,2,\r\n", "line 1: a coordinate is missing after ','"},
      {"a comment after a point", "1 2 # here\n",
       "line 1: expected two coordinates, \"x y\" or \"x,y\", but \"#\" follows them"},
      {"a NUL byte", std::string("1 2\n3 \0\n", 8), "line 2: y is not a decimal integer: \"?\""},
  };
  for (const auto& c : cases) {
    try {
      readPointList(c.text);
      // This failure is not fatal and does not throw, so the handler below sees only errors from
      // the reader and the loop goes on to the next case.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const InputError& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.name;
    }
  }
}

TEST(PointList, AFileNamesItselfInEachMessage) {
  const TemporaryDirectory directory;
  // Fatal, because without a directory the paths below would mean nothing.
  ASSERT_FALSE(directory.path().empty());
  const std::string posts = directory / "posts.csv";
  std::ofstream(posts) << "1,2\n\n3,4\n5,6\n7,x\n";
  try {
    readPointFile(posts);
    ADD_FAILURE() << "accepted";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()), posts + ": line 5: y is not a decimal integer: \"x\"");
  }
  // A file that cannot be opened raises the same type as bad contents, so callers need one handler
  // for both.
  EXPECT_THROW(readPointFile(directory / "missing.csv"), InputError);
  // Opening the same path again truncates it, so none of the faulty rows remain for the last
  // check.
  std::ofstream(posts) << "1,2\n";
  EXPECT_EQ(readPointFile(posts), (std::vector<Point>{{1, 2}}));
}

}  // namespace
