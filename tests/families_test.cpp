#include <gtest/gtest.h>

#include <sstream>

#include "answer_checks.hpp"
#include "bottleneck_pairing/bottleneck_pairing.hpp"
#include "families.hpp"
#include "reference/plain_solver.hpp"

namespace {

using bottleneck_pairing::families::distributionNames;
using bottleneck_pairing::families::fixedSize;
using bottleneck_pairing::families::generate;
using bottleneck_pairing::families::hostileNames;
using bottleneck_pairing::Objective;

std::vector<std::string> allNames() {
  std::vector<std::string> names = distributionNames();
  for (const std::string& name : hostileNames())
    if (fixedSize(name) == 0) names.push_back(name);
  return names;
}

std::string where(const std::string& name, std::size_t n, std::uint64_t seed,
                  Objective objective = Objective::maxMin) {
  const bool minMax = objective == Objective::minMax;
  std::ostringstream text;
  text << name << " n=" << n << " seed=" << seed << (minMax ? " min-max" : "")
       << " (bottleneck-bench --write " << name << " " << n << " " << seed << " | bottleneck-pairing"
       << (minMax ? " --min-max" : "") << ")";
  return text.str();
}

// Solves the instance and checks the answer by its proof alone: the pairing
// attains the value and the certificate shows that nothing beats it.
void expectProved(const std::string& name, std::size_t n, std::uint64_t seed, Objective objective) {
  const auto instance = generate(name, n, seed);
  const auto pairing = bottleneck_pairing::solve(instance.left, instance.right, objective);
  ASSERT_EQ(pairingFault(instance.left, instance.right, pairing), "") << where(name, n, seed, objective);
  const auto certificate = bottleneck_pairing::certify(instance.left, instance.right, pairing);
  ASSERT_EQ(certificateFault(instance.left, instance.right, pairing.squared, certificate, objective), "")
      << where(name, n, seed, objective);
}

// Every benchmark family against the plain method, at sizes where the plain
// method is quick, in both objectives.
TEST(Distributions, FastSolverAgreesWithThePlainMethod) {
  int ran = 0;
  for (const Objective objective : kObjectives)
    for (const std::string& name : allNames()) {
      for (const std::size_t n : {std::size_t{13}, std::size_t{60}, std::size_t{300}}) {
        for (std::uint64_t seed = 1; seed <= 2; ++seed) {
          const auto instance = generate(name, n, seed);
          const auto pairing = bottleneck_pairing::solve(instance.left, instance.right, objective);
          ASSERT_EQ(pairing.squared, bottleneck_pairing::plainBottleneck(instance.left, instance.right, objective))
              << where(name, n, seed, objective);
          ++ran;
        }
      }
    }
  EXPECT_EQ(ran, static_cast<int>(allNames().size()) * 3 * 2 * 2);
}

// At sizes beyond the plain method, every answer still has to prove itself;
// from 1 000 points on, the search starts from a solved sample.
TEST(Distributions, PairingAndCertificateHoldUpToTwoThousandPoints) {
  int ran = 0;
  for (const Objective objective : kObjectives)
    for (const std::string& name : allNames()) {
      for (const std::size_t n : {std::size_t{700}, std::size_t{2000}}) {
        ASSERT_NO_FATAL_FAILURE(expectProved(name, n, 7, objective));
        ++ran;
      }
    }
  EXPECT_EQ(ran, static_cast<int>(allNames().size()) * 2 * 2);
}

// Large enough for the solver to start from an estimate taken on a sample:
// on the uniform instance the estimate falls short and the search climbs
// from it, on the clustered one it lands just above T*, on the ladder,
// whose every pair ties the answer, the estimate plus its margin passes the
// upper bound itself, and on the two rings T* lies where far pairs exist
// only in a narrow band, so that probes stop with some points still live.
// On the three rings at 20 000 points (seed 26) and the two rings at 8 000
// (seed 1) and 20 000 (seed 7) the sample's answer lies as far below its
// own bound as the estimate lies below the whole's, and the first probe
// goes a small step above the estimate instead of to the bound; on the two
// rings that probe is perfect, and the search climbs by the same step.
// On the mixed scales at 20 000 points (seed 23) the first probe leaves
// more than a sixteenth unpaired before any probe has succeeded: the search
// halves the gap, and the next probe is at the estimate, from an empty
// pairing.  On the half annulus at 8 000 points (seed 1) the augmenting
// paths run deep enough (labels past 64) for freed partners that would
// climb to wait for the next relabel.
TEST(Distributions, AnswersFromAnEstimatedStartHoldUp) {
  const struct {
    const char* name;
    std::size_t n;
    std::uint64_t seed;
  } cases[] = {{"uniform", 8000, 3},    {"clusters", 8000, 7},   {"ladder", 8000, 7},
               {"two-rings", 8000, 7},  {"two-rings", 8000, 1}, {"circles", 20000, 26},
               {"two-rings", 20000, 7}, {"mixed-scales", 20000, 23}, {"half-annulus", 8000, 1}};
  for (const auto& c : cases) ASSERT_NO_FATAL_FAILURE(expectProved(c.name, c.n, c.seed, Objective::maxMin));
}

}  // namespace
