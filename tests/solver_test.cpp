#include <gtest/gtest.h>

#include "answer_checks.hpp"
#include "bottleneck_pairing/bottleneck_pairing.hpp"
#include "exhaustive.hpp"
#include "input_text.hpp"
#include "instances.hpp"

namespace {

using bottleneck_pairing::certify;
using bottleneck_pairing::solve;

TEST(Solver, AgreesWithExhaustiveSearchAndProvesIt) {
  int ran = 0;
  for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
    const std::size_t n = 1 + seed % 7;
    const bottleneck_pairing::Instance instance = randomInstance(seed, n, kLayouts[seed % std::size(kLayouts)]);
    const auto pairing = solve(instance.left, instance.right);
    ASSERT_EQ(pairing.squared, exhaustiveBottleneck(instance.left, instance.right))
        << "seed " << seed << "\n" << inputText(instance);
    ASSERT_EQ(pairingFault(instance.left, instance.right, pairing), "")
        << "seed " << seed << "\n" << inputText(instance);
    ASSERT_EQ(certificateFault(instance.left, instance.right, pairing.squared,
                               certify(instance.left, instance.right, pairing)),
              "")
        << "seed " << seed << "\n" << inputText(instance);
    ++ran;
  }
  EXPECT_EQ(ran, 3000);
}

TEST(Solver, RejectsInstancesItCannotTake) {
  using bottleneck_pairing::InvalidInstance;
  using bottleneck_pairing::Point;
  EXPECT_THROW(solve({}, {}), InvalidInstance);
  EXPECT_THROW(solve({{0, 0}}, {{0, 0}, {1, 1}}), InvalidInstance);
  EXPECT_THROW(solve({{-2000000000, 0}}, {{2000000000, 0}}), InvalidInstance);
  const std::vector<Point> left{{0, 0}, {10, 0}}, right{{1, 0}, {11, 0}};
  // The nearest-partner pairing is valid but not optimal: no certificate.
  EXPECT_THROW(certify(left, right, {1, {0, 1}}), std::invalid_argument);
}

}  // namespace
