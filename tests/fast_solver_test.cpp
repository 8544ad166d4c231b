#include <gtest/gtest.h>

#include "answer_checks.hpp"
#include "bottleneck_pairing/bottleneck_pairing.hpp"
#include "input_text.hpp"
#include "instances.hpp"
#include "reference/plain_solver.hpp"

namespace {

// The fast solver against the plain method on instances too large for
// exhaustive search, with the same layouts (ties, duplicates, collinear sets
// and clusters make pairs at exactly the answer common).
TEST(FastSolver, AgreesWithThePlainMethod) {
  int ran = 0;
  for (std::uint64_t seed = 1; seed <= 600; ++seed) {
    std::mt19937_64 random(seed * 7919);
    const std::size_t n = seed % 10 == 0 ? 150 + random() % 151 : 8 + random() % 60;
    const auto instance = randomInstance(seed, n, kLayouts[seed % std::size(kLayouts)]);
    const auto pairing = bottleneck_pairing::solve(instance.left, instance.right);
    ASSERT_EQ(pairing.squared, bottleneck_pairing::plainBottleneck(instance.left, instance.right))
        << "seed " << seed << "\n" << inputText(instance);
    ASSERT_EQ(pairingFault(instance.left, instance.right, pairing), "") << "seed " << seed;
    ASSERT_EQ(certificateFault(instance.left, instance.right, pairing.squared,
                               bottleneck_pairing::certify(instance.left, instance.right, pairing)),
              "")
        << "seed " << seed;
    ++ran;
  }
  EXPECT_EQ(ran, 600);
}

}  // namespace
