#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.hpp"

namespace {

struct CliCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  std::string out;     // expected standard output, exactly
  int status;
  std::string error;   // expected part of the one-line message, "" for none
};

void check(const CliCase& c) {
  const ProgramResult result = runProgram(c.arguments, c.input);
  EXPECT_EQ(result.status, c.status) << c.name;
  if (c.error.empty()) {
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
    return;
  }
  if (!c.out.empty()) {
    EXPECT_EQ(result.out, c.out) << c.name;
  }
  if (c.status != 0) {
    EXPECT_EQ(result.out, "") << c.name << ": nothing on standard output";
  }
  EXPECT_EQ(result.err.rfind("bottleneck-pairing: ", 0), 0U) << c.name << ": " << result.err;
  EXPECT_NE(result.err.find(c.error), std::string::npos) << c.name << ": " << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << c.name << ": one line";
}

TEST(Cli, WorkedInstances) {
  const CliCase cases[] = {
      {"one pair", {}, "1\n0 0\n3 4\n", "5.000000000\n", 0, ""},
      {"crossing beats nearest", {}, "2\n0 0\n10 0\n1 0\n11 0\n", "9.000000000\n", 0, ""},
      {"two copies of a pair", {}, "2\n0 0\n1 0\n0 0\n1 0\n", "1.000000000\n", 0, ""},
      {"all points equal", {}, "3\n7 7\n7 7\n7 7\n7 7\n7 7\n7 7\n", "0.000000000\n", 0, ""},
      {"square root of two", {}, "1\n0 0\n1 1\n", "1.414213562\n", 0, ""},
      {"both later probes succeed", {}, "2\n0 0\n10 0\n0 1\n10 1\n", "10.049875621\n", 0, ""},
      {"a later probe fails", {}, "2\n0 0\n0 0\n0 3\n0 4\n", "3.000000000\n", 0, ""},
      {"corners of the 10^9 box", {}, "1\n-1000000000 -1000000000\n1000000000 1000000000\n",
       "2828427124.746190098\n", 0, ""},
      {"extreme coordinates, tiny distances", {},
       "1\n-9223372036854775808 9223372036854775807\n-9223372036854775805 9223372036854775803\n",
       "5.000000000\n", 0, ""},
  };
  for (const CliCase& c : cases) check(c);
}

TEST(Cli, LayoutDoesNotMatter) {
  const std::string expected = "9.000000000\n";
  const char* layouts[] = {
      "2 0 0 10 0 1 0 11 0",
      "2\n0\n0\n10\n0\n1\n0\n11\n0\n",
      "\t2\t0 0\t10 0\n\n1 0 11 0",
      "2\r\n0 0\r\n10 0\r\n1 0\r\n11 0\r\n",
      "+2 +0 -0 +10 0 +1 0 11 +0",
      "2 0 0 10 0 1 0 11 0 99 99 trailing words, never read",
      "2 0 0 10 0 1 0 11 0",  // no final line feed
  };
  for (const char* input : layouts) check({input, {}, input, expected, 0, ""});
}

TEST(Cli, RejectsIncompleteOrInvalidInput) {
  const std::string zeros(80, '0');
  const CliCase cases[] = {
      {"empty input", {}, "", "", 1, "input is empty"},
      {"only white space", {}, " \n\t\n", "", 1, "input is empty"},
      {"count not a number", {}, "abc 1 2 3 4", "", 1, "line 1: the point count is not a decimal integer: \"abc\""},
      {"count with a fraction", {}, "1.5 1 2 3 4", "", 1, "the point count is not a decimal integer: \"1.5\""},
      {"zero count", {}, "0\n", "", 1, "line 1: the point count must be at least 1, got 0"},
      {"negative count", {}, "\n\n-3 1 2", "", 1, "line 3: the point count must be at least 1, got -3"},
      {"count beyond 64 bits", {}, "99999999999999999999 1", "", 1, "the point count is outside the signed 64-bit range"},
      {"count too large to index", {}, "4611686018427387904 1", "", 1, "the point count 4611686018427387904 is too large"},
      {"input ends early", {}, "2\n0 0\n1\n", "", 1, "input ended after 3 of 8 coordinates"},
      {"huge claimed count", {}, "1000000000000 1 2 3 4", "", 1, "input ended after 4 of 4000000000000 coordinates"},
      {"word among coordinates", {}, "2\n0 0\n1 x\n5 5 6 6", "", 1,
       "line 3: y of left point 1 (coordinate 4 of 8) is not a decimal integer: \"x\""},
      {"sign without digits", {}, "1\n+ 0 0 0", "", 1, "x of left point 0 (coordinate 1 of 4) is not a decimal integer: \"+\""},
      {"double sign", {}, "1\n0 0 --3 0", "", 1, "x of right point 0 (coordinate 3 of 4) is not a decimal integer: \"--3\""},
      {"digits then letters", {}, "1 0 0 0 12abc", "", 1, "is not a decimal integer: \"12abc\""},
      {"hex", {}, "1 0x10 0 0 0", "", 1, "is not a decimal integer: \"0x10\""},
      {"coordinate beyond 64 bits", {}, "1 0 0 9223372036854775808 0", "", 1,
       "x of right point 0 (coordinate 3 of 4) is outside the signed 64-bit range: \"9223372036854775808\""},
      {"long token of digits beyond 64 bits", {}, "1 1" + zeros + " 0 0 0", "", 1, "outside the signed 64-bit range"},
      {"long invalid token", {}, "1 " + zeros + "z 0 0 0", "", 1, "is not a decimal integer: \"0000000000000000000"},
      {"control characters are not echoed", {}, std::string("1 \x01\x1b[2J 0 0 0"), "", 1, "is not a decimal integer: \"??[2J\""},
      {"squared distance beyond 64 bits", {}, "1\n-2000000000 -2000000000\n2000000000 2000000000\n", "", 1,
       "left point 0 and right point 0 are too far apart"},
      {"far apart only across the box", {}, "2\n0 0\n0 1\n5000000000 0\n1 1\n", "", 1,
       "are too far apart"},
  };
  for (const CliCase& c : cases) check(c);
}

TEST(Cli, Arguments) {
  const CliCase cases[] = {
      {"help", {"--help"}, "", "", 0, ""},
      {"version", {"--version"}, "", "", 0, ""},
      {"unknown option", {"--fast"}, "1 0 0 3 4", "", 2, "unknown argument '--fast'"},
      {"stray operand", {"input.txt"}, "1 0 0 3 4", "", 2, "unknown argument 'input.txt'"},
  };
  for (const CliCase& c : cases) {
    const ProgramResult result = runProgram(c.arguments, c.input);
    EXPECT_EQ(result.status, c.status) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(result.err, "") << c.name;
      EXPECT_NE(result.out.find(c.arguments[0] == "--help" ? "Usage: bottleneck-pairing" : "bottleneck-pairing "),
                std::string::npos)
          << c.name;
      if (c.arguments[0] == "--help") {
        EXPECT_NE(result.out.find("Exit status"), std::string::npos);
      }
    } else {
      check(c);
    }
  }
}

}  // namespace
