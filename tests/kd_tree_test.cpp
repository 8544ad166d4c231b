#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "solver/kd_tree.hpp"

namespace {

using namespace bottleneck_pairing;

std::uint64_t scanSquared(const Point& a, const Point& b) {
  return static_cast<std::uint64_t>(distance(a, b));
}

// Every tree query against a linear scan, positions included, on random
// point sets (with duplicates) from which random points are removed or
// marked matched, for random query points and thresholds, including
// thresholds equal to an actual distance.
TEST(KdTree, QueriesAgreeWithALinearScan) {
  int ran = 0;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    std::mt19937_64 random(seed);
    const std::int64_t range = seed % 3 == 0 ? 5 : seed % 3 == 1 ? 1000 : 1000000000;
    const auto coordinate = [&] {
      return std::uniform_int_distribution<std::int64_t>(-range, range)(random);
    };
    const std::size_t n = 1 + random() % 200;
    std::vector<Point> points(n);
    for (Point& p : points) p = {coordinate(), coordinate()};
    KdTree tree = buildKdTree(points);
    std::vector<bool> available(n, true), isFree(n, true);
    for (Index p = 0; p < n; ++p) {
      ASSERT_EQ(points[tree.id[p]], (Point{tree.x[p], tree.y[p]}));
      if (random() % 3 == 0) setAvailable(tree, p, available[tree.id[p]] = false);
      if (random() % 2 == 0) setFree(tree, p, isFree[tree.id[p]] = false);
    }
    for (int query = 0; query < 40; ++query) {
      const Point a{coordinate(), coordinate()};
      const std::uint64_t t = query % 2 == 0 ? scanSquared(a, points[random() % n])
                                             : scanSquared(a, {coordinate(), coordinate()});
      for (const bool freeOnly : {false, true}) {
        bool exists = false;
        for (std::size_t i = 0; i < n; ++i)
          exists |= available[i] && (!freeOnly || isFree[i]) && scanSquared(a, points[i]) >= t;
        const Index found = findFar(tree, a, t, freeOnly);
        ASSERT_EQ(found != kNone, exists) << "seed " << seed << " query " << query;
        if (found != kNone) {
          const Index i = tree.id[found];
          ASSERT_TRUE(available[i] && (!freeOnly || isFree[i]) && scanSquared(a, points[i]) >= t);
        }
      }
      // collectFar: exactly the available points at t or farther, each once.
      std::vector<Index> expected, collected;
      for (std::size_t i = 0; i < n; ++i)
        if (available[i] && scanSquared(a, points[i]) >= t) expected.push_back(static_cast<Index>(i));
      collectFar(tree, a, t, collected);
      for (Index& p : collected) p = tree.id[p];
      std::sort(collected.begin(), collected.end());
      ASSERT_EQ(collected, expected) << "seed " << seed << " query " << query;

      // farthest: an available point at the largest squared distance, which
      // must be at least t, and that point's own distance.
      std::uint64_t best = 0;
      for (const Index i : expected) best = std::max(best, scanSquared(a, points[i]));
      const Farthest f = farthest(tree, a, t);
      ASSERT_EQ(f.position != kNone, !expected.empty()) << "seed " << seed << " query " << query;
      if (f.position != kNone) {
        const Index i = tree.id[f.position];
        ASSERT_TRUE(available[i]) << "seed " << seed << " query " << query;
        ASSERT_EQ(scanSquared(a, points[i]), best) << "seed " << seed << " query " << query;
        ASSERT_EQ(f.squared, best) << "seed " << seed << " query " << query;
      }
      ++ran;
    }
  }
  EXPECT_EQ(ran, 300 * 40);
}

}  // namespace
