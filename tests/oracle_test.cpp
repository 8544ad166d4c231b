/*
 * Checks the plain solver against exhaustive search on small instances made from seeds, first with
 * equal set sizes and then with unequal ones. Each answer is also put to the feasibility check,
 * which must accept it and refuse the value one above. The checks are fatal, so a run stops at the
 * first seed that disagrees and prints it.
 */
#include <gtest/gtest.h>

#include "exhaustive.hpp"
#include "input_text.hpp"
#include "instances.hpp"
#include "reference/pairing.hpp"
#include "reference/plain_solver.hpp"

namespace {

using bottleneck_pairing::hasPerfectPairing;
using bottleneck_pairing::plainBottleneck;

TEST(PlainSolver, AgreesWithExhaustiveSearch) {
  int ran = 0;
  for (std::uint64_t seed = 1; seed <= 4000; ++seed) {
    // Sizes cycle through 1 to 7: seed 6 gives 7, seed 7 gives 1.
    const std::size_t n = 1 + seed % 7;
    const Layout layout = kLayouts[seed % std::size(kLayouts)];
    const auto instance = randomInstance(seed, n, layout);
    const std::int64_t expected = exhaustiveBottleneck(instance.left, instance.right);
    const std::int64_t got = plainBottleneck(instance.left, instance.right);
    ASSERT_EQ(got, expected) << "seed " << seed << "\n" << inputText(instance);
    // The answer is feasible and nothing above it is.
    ASSERT_TRUE(hasPerfectPairing(instance.left, instance.right, got)) << "seed " << seed;
    // Squared distances are integers and raising the threshold only removes pairs, so refusing got
    // + 1 rules out every larger answer too.
    ASSERT_FALSE(hasPerfectPairing(instance.left, instance.right, got + 1)) << "seed " << seed;
    ++ran;
  }
  EXPECT_EQ(ran, 4000);
}

TEST(PlainSolver, AgreesWithExhaustiveSearchOnUnequalSizes) {
  for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
    const auto instance = unequalInstance(seed, 1, 7);
    const std::int64_t expected = exhaustiveBottleneck(instance.left, instance.right);
    const std::int64_t got = plainBottleneck(instance.left, instance.right);
    ASSERT_EQ(got, expected) << "seed " << seed << "\n" << inputText(instance);
    ASSERT_TRUE(hasPerfectPairing(instance.left, instance.right, got)) << "seed " << seed;
    ASSERT_FALSE(hasPerfectPairing(instance.left, instance.right, got + 1)) << "seed " << seed;
  }
}

}  // namespace
