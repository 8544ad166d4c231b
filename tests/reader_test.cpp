#include <gtest/gtest.h>

#include <string>

#include "program/reader.hpp"

namespace {

using bottleneck_pairing::InputError;
using bottleneck_pairing::kReadBlockSize;
using bottleneck_pairing::kReadLookahead;
using bottleneck_pairing::Point;
using bottleneck_pairing::readInstance;

TEST(Reader, ReadsBothSetsInOrder) {
  const auto instance = readInstance("2\n1 2\n3 4\n-5 +6\n7 -8\n");
  EXPECT_EQ(instance.left, (std::vector<Point>{{1, 2}, {3, 4}}));
  EXPECT_EQ(instance.right, (std::vector<Point>{{-5, 6}, {7, -8}}));
}

TEST(Reader, TokensLongerThanTheLookaheadAndAcrossBlocks) {
  const std::string zeros(2 * kReadLookahead, '0');
  // Leading zeros are still a decimal integer, however many there are.
  auto instance = readInstance("1 " + zeros + "5 -" + zeros + "7 +" + zeros + " 0");
  EXPECT_EQ(instance.left, (std::vector<Point>{{5, -7}}));
  EXPECT_EQ(instance.right, (std::vector<Point>{{0, 0}}));

  // A valid instance whose tokens straddle the reader's block boundaries.
  std::string text = "1" + std::string(kReadBlockSize - 3, ' ') + "12345 6\n7 8";
  instance = readInstance(text);
  EXPECT_EQ(instance.left, (std::vector<Point>{{12345, 6}}));

  // A long token that starts just before the end of the first block is one
  // token, not two: the second block must not split it.
  const std::string padding(kReadBlockSize - kReadLookahead - 1, ' ');
  const std::string longZeros(kReadLookahead, '0');
  instance = readInstance("1" + padding + longZeros + "1 5 6 20");
  EXPECT_EQ(instance.left, (std::vector<Point>{{1, 5}}));
  EXPECT_EQ(instance.right, (std::vector<Point>{{6, 20}}));
  EXPECT_THROW(readInstance("1" + padding + longZeros + "1 5 6"), InputError);

  EXPECT_THROW(readInstance("1 " + zeros + "x 0 0 0"), InputError);
  EXPECT_THROW(readInstance("1 " + zeros + "99999999999999999999 0 0 0"), InputError);
  EXPECT_EQ(readInstance("1 -" + zeros + "9223372036854775808 0 0 0").left[0].x, INT64_MIN);
}

TEST(Reader, ClaimedCountCostsNothingUntilPointsArrive) {
  // A count of 10^12 backed by four numbers fails at once instead of sizing
  // lists for it.
  try {
    readInstance("1000000000000 1 2 3 4");
    FAIL() << "accepted a short input";
  } catch (const InputError& error) {
    EXPECT_STREQ(error.what(), "input ended after 4 of 4000000000000 coordinates");
  }
}

}  // namespace
