// The bottleneck (max-min) pairing of two point sets, in memory linear in n.
//
// The graph is implicit: a pair is an edge when its squared distance is at
// least the threshold, and a 2-d tree over the searched-to set finds the
// still-unvisited far partners of a point without scanning (kd_tree.hpp).
//
// Pairs as short as possible (min-max) take the same search on the near
// relation: a pair is an edge when its squared distance is at most the
// threshold, and the search runs on scores, larger the harder, so that one
// body serves both (see scoreOf); "above" and "below" then read in scores.
// The first bound there is the largest distance from a point to its
// nearest partner, a bound from below on T*; the first probe goes a
// little below the answer for every twentieth point, as max-min's goes a
// little above it, but with no guide from its pairing.  Three steps differ
// there, where the answer may follow density: after a perfect first probe
// the search halves the ratio to the bound, not the gap; the secant runs
// halfway between the counts' line and their logarithms'; and a perfect
// probe with a few pairs beyond the bound ends the search by widest
// searches, as a failed one with a few points unpaired does.
//
// Sets of different sizes are searched from the smaller one, which is paired
// whole; the larger one's points may stay unpaired, so every bound below
// rests only on the smaller set's points needing partners.
//
// Idea: search mostly down from above with a pairing that only grows.  No
// point that must be paired can be paired farther than its farthest point of
// the other set, so the smallest such distance bounds T* from above.  From
// 1 000 points on, the first probe is just above the answer for every
// twentieth point of each set, which lands within a percent or so of T*.  At each
// threshold t the matcher grows the pairing (matcher.hpp).  When it is not
// perfect, the Hall set of the points it proved unpairable bounds T* again,
// strictly below t and at an actual pair's squared distance, and the next
// probe is there.  A pairing valid at t stays valid at every lower
// threshold, so nothing is undone.  When a probe is perfect below the best
// upper bound, its smallest pair is a lower bound on T*, and the next probe
// climbs (while no probe has failed yet) or halves the gap, starting from
// that pairing less its pairs below the new threshold or from the last
// failed probe's pairing, whichever leaves fewer points unpaired.
//
// A Hall step may gain little: each bound below t can be only a few pairs'
// worth lower when the unpaired count falls slowly.  When a step does not
// lower the unpaired count, or kSlowSteps steps in a row have neither halved
// it nor gone twice as far as the one before, the next probe gallops down
// from the bound, by
// twice the last gap each time, until a probe succeeds; between a perfect
// pairing's smallest pair (a lower bound on T*) and the best upper bound the
// probes then halve the gap.  Both bounds snap to actual pairs' squared
// distances, so the search takes O(log) probes whatever the input, and the
// Hall steps stay its fast path.  Near T* the unpaired count falls about
// linearly with the threshold, so after two failed probes in a row the
// next one goes a little above the zero of their secant, when that lies
// below the Hall bound, where it most likely leaves a few points unpaired:
// one probe there often saves several Hall steps.
//
// Cost: O(n log n) to build the trees and the first bound; each probe a few
// explorations of the graph, O(n log n) tree work each on typical inputs,
// and O(log(unpaired points) + 64) probes at worst, then up to
// kWidestSearches widest searches of about one exploration each.  Memory
// O(n).
#include <algorithm>
#include <cassert>
#include <bit>
#include <chrono>
#include <limits>
#include <optional>

#include "bottleneck_pairing/bottleneck_pairing.hpp"
#include "convex_hull.hpp"
#include "extent.hpp"
#include "kd_tree.hpp"
#include "matcher.hpp"
#include "solve_anatomy.hpp"
#include "spread_order.hpp"

namespace bottleneck_pairing {
namespace {

// The hull of a tree's points, or nothing when it has more vertices than
// hullTreeLimit allows (points along circles, say).
std::vector<Point> boundedHull(const KdTree& tree) {
  HullBuilder builder(hullTreeLimit(tree.size));
  builder.addAll(tree.size, [&](std::size_t p) { return std::optional<Point>{{tree.x[p], tree.y[p]}}; });
  return builder.take();
}

// The largest squared distance a pair of an instance may have.
constexpr std::uint64_t kLargestSquared = std::numeric_limits<std::int64_t>::max();

// The search's score of a threshold or of a pair's squared distance:
// larger the harder a threshold is to meet.  Far pairs score their squared
// distance, near ones its complement below kLargestSquared; the map is its
// own inverse.
template <Relation R>
constexpr std::uint64_t scoreOf(std::uint64_t squared) {
  return R == Relation::far ? squared : kLargestSquared - squared;
}

// The first bound on T*, valid only when every point of `from` must be
// paired: the smallest, over its points, of the squared distance to its
// farthest point of `to`, a bound from above (far); or the largest, over
// them, of the squared distance to its nearest point of `to`, a bound from
// below (near).  The farthest point of a set from anywhere is a vertex of
// its hull, so the far queries go to a tree over `toHull` when boundedHull
// gave one: on most inputs a few dozen points that stay in cache, and on
// points along a curve, whose farthest points nearly tie along a stretch
// of it, the hull's vertices are far sparser than the points there.  The
// near relation has no such shortcut and takes no hull.
template <Relation R>
std::uint64_t firstBound(const KdTree& from, const KdTree& to, const std::vector<Point>& toHull) {
  assert(R == Relation::far || toHull.empty());
  const KdTree hullTree = toHull.empty() ? KdTree{} : buildKdTree(toHull);
  const KdTree& tree = toHull.empty() ? to : hullTree;
  std::uint64_t bound = 0;
  bool any = false;
  // The points go in their tree's order, where each is near the one before,
  // so the last point found far enough (near enough) is most often so again:
  // one distance settles most points, where a query would descend the tree.
  // A spread-out sample goes first: along a curve, the tree's order runs
  // along it, and each point's reach may fall below the last one's, so
  // that every point would move the bound with a farthest query.
  Point witness{0, 0};
  visitSpreadFirst(from.size, 1024, [&](std::size_t q) {
    const Point a{from.x[q], from.y[q]};
    if (any) {
      // A point whose witness meets the bound cannot move it.
      if (counts<R>(static_cast<std::uint64_t>(distance(a, witness)), bound)) return;
      // Else most points still have some point of `to` meeting the bound:
      // a cheap query settles them.
      if (const Index p = findFar<R>(tree, a, bound, false); p != kNone) {
        witness = {tree.x[p], tree.y[p]};
        return;
      }
    }
    const Farthest f = farthest<R>(tree, a, R == Relation::far ? 0 : kInfinity);
    bound = !any ? f.squared : R == Relation::far ? std::min(bound, f.squared) : std::max(bound, f.squared);
    witness = {tree.x[f.position], tree.y[f.position]};
    any = true;
  });
  return bound;
}

// An estimate of T* for a large instance, from every twentieth point of
// each set in its tree's order: on clustered inputs it lands within a
// fraction of a percent of T*, where the farthest-partner bound may be twice
// too high.  It tends to fall short on smooth inputs, whose optimum grows
// with n, and a sample too small is not worth its probe: kInfinity below
// 1 000 points, a sample of 50.  Down to there it pays on clustered and
// curved inputs, whose descent from the farthest-partner bound may take
// dozens of failed probes, each costly: from 1 000 to 3 000 points it takes
// a third to a half off clustered, mixed-scale and circle sets.  On smooth
// ones (uniform sets, a set against its own copy) the short estimate costs
// a perfect probe or two, up to twice the time there, which is small.
// The sample keeps the sets' proportions, so that it is paired the way the
// whole is, and it keeps them in every region too: each subtree of either
// tree holds a range of positions, of which the sample takes a twentieth
// to within one point.  A random sample would miscount each region by
// about the square root of its sample size, and where T* turns on how many
// points of each set a region holds (groups, circles), that noise alone
// puts the sample's answer in another regime.  Min-max takes the same
// sample, where geometry sets T* (gaps between groups, rings and curves);
// where density does, the sample's answer lies some times above it.
struct Sample {
  std::uint64_t squared = kInfinity;  // kInfinity: no sample
  std::uint64_t bound = kInfinity;    // the sample's own first bound
  std::uint64_t inner = kInfinity;    // the sample's own estimate, from a sample of it
  std::vector<Point> left, right;
  std::vector<std::size_t> partner;
};

// The sample takes one point of each stretch of this many positions.
constexpr std::size_t kSampleEvery = 20;

Sample estimate(const KdTree& left, const KdTree& right, Objective objective) {
  constexpr std::size_t kSampleFrom = 1000;
  Sample result;
  if (std::min(left.size, right.size) < kSampleFrom) return result;
  const auto sample = [](const KdTree& tree) {
    // The middle position of each of m equal stretches of the tree's order.
    const std::size_t m = tree.size / kSampleEvery;
    std::vector<Point> chosen(m);
    for (std::size_t k = 0; k < m; ++k) {
      const std::size_t p = (2 * k + 1) * std::size_t{tree.size} / (2 * m);
      chosen[k] = {tree.x[p], tree.y[p]};
    }
    return chosen;
  };
  result.left = sample(left);
  result.right = sample(right);
  SolveAnatomy anatomy;
  Pairing pairing = solve(result.left, result.right, &anatomy, {}, objective);
  result.squared = static_cast<std::uint64_t>(pairing.squared);
  result.bound = anatomy.firstBound;
  result.inner = anatomy.guess;
  result.partner = std::move(pairing.partner);
  return result;
}

// The guide for the matcher: the points of the sample's pairing on the
// searched-to side, and for each point of `from`, by its position in the
// tree, the one paired with the sample point nearest to it among those of
// its stretch of the tree's order and the two next to it.  The sample took
// the middle point of each of m equal stretches, so the point at position
// q lies in stretch q m / size, and the stretches around it lie within a
// few neighbouring leaves: three distances find a sample point near q,
// where a query of a tree over the sample would cost a descent per point.
// The sample is searched from its smaller side as the whole is, so every
// sample point of the searched-from side has a partner.
struct Guide {
  std::vector<Point> points;
  std::vector<Index> index;
};

Guide guideFrom(const Sample& sample, const KdTree& from, bool fromLeft) {
  const std::vector<Point>& near = fromLeft ? sample.left : sample.right;
  Guide guide;
  guide.points.resize(near.size());
  for (std::size_t i = 0; i < sample.left.size(); ++i) {
    if (sample.partner[i] == kUnpaired) continue;
    if (fromLeft)
      guide.points[i] = sample.right[sample.partner[i]];
    else
      guide.points[sample.partner[i]] = sample.left[i];
  }
  const std::size_t m = near.size();
  assert(m == from.size / kSampleEvery);
  guide.index.resize(from.size);
  for (Index q = 0; q < from.size; ++q) {
    const std::size_t k = std::min(m - 1, std::size_t{q} * m / from.size);
    const Point a{from.x[q], from.y[q]};
    // In 128 bits: two points of one set may lie farther apart than a
    // squared distance in 64 bits holds, though no pair across the sets does.
    const auto squared = [&](const Point& b) {
      const unsigned __int128 dx = gap(a.x, b.x), dy = gap(a.y, b.y);
      return dx * dx + dy * dy;
    };
    std::size_t best = k;
    unsigned __int128 nearest = squared(near[k]);
    for (const std::size_t j : {k - 1, k + 1})
      if (j < m && squared(near[j]) < nearest) {
        nearest = squared(near[j]);
        best = j;
      }
    guide.index[q] = static_cast<Index>(best);
  }
  return guide;
}

// Seconds since a start, read only when an anatomy is asked for.
class StageClock {
 public:
  explicit StageClock(const SolveAnatomy* anatomy) : on_(anatomy != nullptr) { restart(); }
  void restart() {
    if (on_) start_ = std::chrono::steady_clock::now();
  }
  // Adds the time since the last restart to `total`, and restarts.
  void lap(double* total) {
    if (!on_) return;
    const auto now = std::chrono::steady_clock::now();
    *total += std::chrono::duration<double>(now - start_).count();
    start_ = now;
  }

 private:
  bool on_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

// Hall steps in a row that may fail to halve the unpaired count before the
// search gallops instead.
constexpr std::size_t kSlowSteps = 4;
// A maximum pairing with up to this many points unpaired ends the search
// with one widest search per point, each about a probe's final relabel in
// work: cheaper than the probes that would close in on T*.
constexpr std::size_t kWidestSearches = 16;
// But only while those searches cost at most this many times the probe
// that left them.  Near T* a widest search enters about the whole
// searched-from set, where a probe costs the points that its searches
// entered and its relabels reached; past that, a Hall step and one more
// probe, which most likely leaves fewer unpaired, cost less (along
// circles, eleven widest searches cost three probes).
constexpr std::size_t kWidestPerProbe = 2;
// Fewer unpaired points than this never make the search halve the gap
// instead of taking Hall steps, which are cheap on small sets.
constexpr std::size_t kManyUnpaired = 1024;

namespace {

// The geometric mean of two squared distances, rounded down: the integer
// square root of their product, which 128 bits hold, by Newton's steps
// from above.
std::uint64_t geometricMean(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  if (product < 2) return static_cast<std::uint64_t>(product);
  const int bits = 128 - (static_cast<std::uint64_t>(product >> 64) != 0
                              ? std::countl_zero(static_cast<std::uint64_t>(product >> 64))
                              : 64 + std::countl_zero(static_cast<std::uint64_t>(product)));
  // 2^ceil(bits / 2) lies above the root, and each step falls towards it.
  unsigned __int128 root = static_cast<unsigned __int128>(1) << ((bits + 1) / 2);
  for (;;) {
    const unsigned __int128 next = (root + product / root) / 2;
    if (next >= root) break;
    root = next;
  }
  return static_cast<std::uint64_t>(root);
}

// log2(x) for x >= 1, in units of 2^-16: the whole part from the bit
// width, then each bit of the fraction from squaring the mantissa.
std::uint64_t log2Fixed(std::uint64_t x) {
  assert(x >= 1);
  const int whole = static_cast<int>(std::bit_width(x)) - 1;
  // The mantissa in [2^31, 2^32), that is [1, 2) in units of 2^-31.
  std::uint64_t m = whole >= 31 ? x >> (whole - 31) : x << (31 - whole);
  std::uint64_t result = static_cast<std::uint64_t>(whole) << 16;
  for (int bit = 15; bit >= 0; --bit) {
    m = m * m >> 31;
    if (m >= std::uint64_t{1} << 32) {
      result |= std::uint64_t{1} << bit;
      m >>= 1;
    }
  }
  return result;
}

// The search for relation R, on scores (scoreOf): `lo`, `hi`, `t` and the
// bounds are scores, and the matcher is asked in squared distances.
template <Relation R>
Pairing solveIn(std::span<const Point> left, std::span<const Point> right, SolveAnatomy* anatomy,
                const SolveObserver& observer) {
  const Objective objective = R == Relation::far ? Objective::maxMin : Objective::minMax;
  const auto score = [](std::uint64_t squared) { return scoreOf<R>(squared); };
  const auto squaredOf = [](std::uint64_t s) { return scoreOf<R>(s); };
  SolveAnatomy scratch;
  SolveAnatomy& a = anatomy != nullptr ? *anatomy : scratch;
  StageClock clock(anatomy);
  KdTree leftTree = buildKdTree(left);
  KdTree rightTree = buildKdTree(right);
  clock.lap(&a.trees);
  const Sample sample = estimate(leftTree, rightTree, objective);
  // The estimate and the sample's own bound and estimate, as scores.
  const auto scored = [&](std::uint64_t squared) { return squared == kInfinity ? kInfinity : score(squared); };
  const std::uint64_t guess = scored(sample.squared);
  const std::uint64_t sampleBound = scored(sample.bound), sampleInner = scored(sample.inner);
  a.guess = sample.squared;
  clock.lap(&a.estimate);
  // With equal sizes every point of both sets is paired: search from the
  // more constrained set, the one whose point sets the bound.  Otherwise
  // only the smaller set's points must be paired, so only they bound T*,
  // and the search runs from them.
  bool fromLeft = left.size() < right.size();
  std::uint64_t bound = kInfinity;
  // Each set's hull serves the far bound from the other set, and the hull
  // of the searched-to set serves the matcher's order too; the near
  // relation uses neither.  The bounds compare as scores: the lesser is
  // the tighter in both relations.
  std::vector<Point> leftHull, rightHull;
  const auto hull = [](const KdTree& tree) { return R == Relation::far ? boundedHull(tree) : std::vector<Point>{}; };
  const auto boundFrom = [&](const KdTree& from, const KdTree& to, const std::vector<Point>& toHull) {
    return score(firstBound<R>(from, to, toHull));
  };
  if (left.size() == right.size()) {
    leftHull = hull(leftTree);
    rightHull = hull(rightTree);
    const std::uint64_t boundFromLeft = boundFrom(leftTree, rightTree, rightHull);
    const std::uint64_t boundFromRight = boundFrom(rightTree, leftTree, leftHull);
    fromLeft = boundFromLeft <= boundFromRight;
    bound = std::min(boundFromLeft, boundFromRight);
  } else if (fromLeft) {
    rightHull = hull(rightTree);
    bound = boundFrom(leftTree, rightTree, rightHull);
  } else {
    leftHull = hull(leftTree);
    bound = boundFrom(rightTree, leftTree, leftHull);
  }
  a.firstBound = squaredOf(bound);
  // The points of the searched-from set, each of which is paired.
  const std::size_t n = std::min(left.size(), right.size());
  Matcher<R> m(std::move(fromLeft ? rightTree : leftTree), std::move(fromLeft ? leftTree : rightTree),
               fromLeft ? rightHull : leftHull);
  // Near, a sample point's partner lies as far off as the sample's answer,
  // beyond T* where that is a matter of density: no guide.
  if (R == Relation::far && guess != kInfinity) {
    Guide guide = guideFrom(sample, m.fromTree(), fromLeft);
    m.setGuide(std::move(guide.points), guide.index);
  }
  clock.lap(&a.trees);

  // T* lies in [lo, hi].  `lowPairing` is a perfect pairing whose smallest
  // pair is lo (empty before one is found); `highPairing` a maximum pairing
  // at a threshold above hi, with `highUnpaired` points unpaired, which is
  // valid at every probe to come.
  // Every pairing meets score 0 for far pairs (squared distance 0); near,
  // it meets the farthest corners of the two sets' boxes, far nearer than
  // the score's 2^63 - 1 on most inputs, so that halving starts from the
  // instance's own range.  The corners are no points, and may lie farther
  // apart than any pair may: no pair is beyond kLargestSquared.
  std::uint64_t lo =
      R == Relation::far
          ? 0
          : score(std::min(kLargestSquared, maxSquared(m.tree().nodes[0], m.fromTree().nodes[0])));
  std::uint64_t hi = bound;
  std::vector<Index> lowPairing, highPairing;
  std::size_t highUnpaired = n;
  std::size_t lastFailures = n;
  std::size_t lastUnpaired = n;  // what the last failed probe left unpaired
  std::uint64_t gallop = 0;
  // The first probe is just above an estimate when there is one, so that it
  // most likely fails with a Hall bound close to T*: by a two-hundredth of
  // it, or by half what the sample's own estimate, from a sample of the
  // sample, missed the sample's answer by, if that is less (but not below
  // a two-thousandth).  The smaller sample errs the same way and more, so
  // where it came that close, the estimate is closer still: on clusters
  // of clusters it may land within a few thousandths of a percent of T*,
  // where a probe half a percent above it left 948 points unpaired, in a
  // search of nine probes; on tight groups of unequal counts, where both
  // samples overshoot alike, the first probe overshoots that much less.
  const auto apart = [](std::uint64_t x, std::uint64_t y) { return x > y ? x - y : y - x; };
  // Margins are parts of the estimate's squared distance, for either relation.
  const std::uint64_t guessSquared = sample.squared;
  std::uint64_t margin = guess < hi ? guessSquared / 200 : 0;
  if (margin > 0 && sampleInner != kInfinity)
    margin = std::clamp(apart(sampleInner, guess) / 2, guessSquared / 2000, margin);
  // When the bound lies within 16 margins above the estimate (8 % at
  // most), it is the better first probe: the estimate tends to fall short
  // on smooth inputs, whose answer then lies in that narrow range just
  // below the bound, where a probe leaves few points unpaired (and a
  // perfect one ends the search).  Climbing to it from the estimate would
  // take several perfect probes.
  std::uint64_t t = guess < hi && hi - guess > 16 * margin ? guess + margin : hi;
  std::uint64_t rise = margin;
  // But when the estimate, the sample's answer, lies as far below the
  // sample's own bound as below ours (to within a tenth), the bound is no
  // nearer the answer for the whole than for the sample: on points along
  // curves, where both bounds sit at a geometric extreme that the answer
  // does not reach, the answer lies a small part of the way up from the
  // estimate, and a probe at the bound leaves thousands unpaired.  The first
  // probe goes an eighth of the way up, or the margin, whichever is less:
  // a little above the answer more often than not, and a probe that lands
  // below it, perfect but costly near T*, climbs by the same step.  (Along
  // lines, curves and the edge of a square the answer lies 2 to 11 % of
  // the way up; a probe a quarter of the way up left from twice to dozens
  // of times as many points unpaired there, each a long path's worth of
  // work.)  On uniform sets the two gaps differ, by far and either way, and
  // the rule above stands.
  const auto withinATenth = [&](std::uint64_t x, std::uint64_t y) { return apart(x, y) <= y / 10; };
  if (const std::uint64_t step = std::min(margin, (hi - guess) / 8);
      R == Relation::far && step > 0 && withinATenth(sampleBound - guess, hi - guess)) {
    rise = step;
    t = guess + step;
  }
  // Near, the sample's answer is T*'s to within a few percent where
  // geometry sets it (gaps between clusters, rings and curves: 0.98 to
  // 1.03 of it on most families measured, 0.68 on tight groups of unequal
  // counts), and some times it where density does (3.6 on uniform sets,
  // whose sample is twenty times as sparse).  The first probe goes a
  // thirty-second below it, where it most likely fails with a few points
  // unpaired in the first case; in the second it is perfect, cheaply so
  // far above T*, and the search halves down from it (see below).
  if (R == Relation::near) {
    t = guess < hi ? std::min(hi, score(guessSquared - guessSquared / 32)) : hi;
  }
  // From a pairing whose every pair meets `start`, which T* meets too, with
  // `count` points unpaired: one widest search per point reaches T*
  // (augmentWidest), whose score it returns.
  const auto widenFrom = [&](std::uint64_t start, std::size_t count) {
    clock.lap(&a.augment);
    std::uint64_t value = start;
    for (std::size_t k = 0; k < count; ++k) value = score(m.augmentWidest(squaredOf(value)));
    clock.lap(&a.widest);
    return value;
  };
  bool lastPerfect = false;
  bool failedOnce = false;
  bool weak = false;  // whether the last Hall step gained too little
  bool bisecting = false;  // whether the last failed probe left a good part unpaired
  bool previousFailed = false;  // whether the last probe failed, at lastFailedAt
  std::uint64_t lastFailedAt = 0;
  std::size_t slowSteps = 0;
  std::uint64_t lastStep = 0;  // how far the last Hall step went below its probe
  for (;;) {
    if (observer) observer({SolveStage::probing, a.probes, squaredOf(t), lastPerfect ? 0 : highUnpaired});
    ++a.probes;
    // The probe's record, kept only when an anatomy is asked for.  Its
    // unpaired counts take a pass over the points each, which the clock
    // leaves out of every stage.
    ProbeRecord record;
    if (anatomy != nullptr) {
      record.threshold = squaredOf(t);
      record.unpairedBefore = m.unpaired();
      clock.restart();
    }
    const MatcherWork before = m.work();
    const double augmentBefore = a.augment;
    const std::size_t failures = m.augment(squaredOf(t));
    clock.lap(&a.augment);
    const MatcherWork& after = m.work();
    // What the probe cost: the points its searches entered and its relabels reached.
    const std::size_t work = after.explored + after.relabelled - before.explored - before.relabelled;
    if (anatomy != nullptr) {
      record.greedyPairs = after.greedyPairs - before.greedyPairs;
      record.unpairedAfter = m.unpaired();
      record.failures = failures;
      record.relabels = after.relabels - before.relabels;
      record.pushes = after.pushes - before.pushes;
      record.seconds = a.augment - augmentBefore;
      a.probeLog.push_back(record);
      clock.restart();
    }
    if (failures == 0) {
      lo = score(m.worstPair());
      assert(lo >= t && lo <= hi);
      lastPerfect = true;
      previousFailed = false;
      if (lo == hi) break;
      // Near, a perfect pairing with only a few pairs beyond the best
      // bound from below: without them every pair meets that bound, which
      // T* meets too, and a widest search per pair dropped ends the search
      // as it does from a failed probe (see augmentWidest; the argument
      // needs only that every pair meets the starting value).  On sets
      // that tie by the thousand, a perfect probe lands there where the
      // halving would take several more.
      if constexpr (R == Relation::near) {
        if (const std::size_t beyond = m.countPairsFailing(squaredOf(hi));
            beyond <= kWidestSearches && beyond * std::size_t{m.size()} <= kWidestPerProbe * work) {
          m.dropPairsFailing(squaredOf(hi));
          const std::uint64_t value = widenFrom(hi, beyond);
          assert(value >= lo && value <= hi);
          lo = value;
          break;
        }
      }
      lowPairing = m.partners();
    } else if (failures <= kWidestSearches && failures == m.unpaired() &&
               failures * std::size_t{m.size()} <= kWidestPerProbe * work) {
      // A maximum pairing at t with a few points unpaired: every pairing
      // with one pair more has a pair below t, so each widest search in
      // turn makes the best pairing with one pair more, and the last one
      // is perfect at T*.
      m.reopen();
      const std::uint64_t value = widenFrom(score(m.worstPair()), failures);
      assert(value >= lo && value < t && value <= hi);
      lo = value;
      lastPerfect = true;
      break;
    } else {
      const std::uint64_t hall = score(m.hallBound(failures));
      m.reopen();
      clock.lap(&a.bound);
      assert(hall < t);
      const std::uint64_t step = t - hall;
      // A step across a good part of the gap gains enough, whatever the count.
      const bool bigStep = step >= (hi - lo) / 4;
      hi = std::min(hi, hall);
      lastPerfect = false;
      failedOnce = true;
      highPairing = m.partners();
      highUnpaired = m.unpaired();
      // A step gains too little when the unpaired count does not fall, or
      // when kSlowSteps steps in a row have neither halved it nor gone at
      // least twice as far down as the step before.
      const bool gaining = 2 * failures <= lastFailures || step / 2 >= lastStep;
      slowSteps = gaining ? 0 : slowSteps + 1;
      lastStep = step;
      // The last probe may have stopped with points still live, so its
      // proven failures understate what it left and only its unpaired
      // count compares with this probe's failures.
      weak = !bigStep && (failures >= lastUnpaired || slowSteps >= kSlowSteps);
      if (weak) slowSteps = 0;
      // Near T* the unpaired count falls about linearly with the threshold:
      // from the last two failed probes, the secant's zero predicts T*.  It
      // takes what each probe left unpaired, not what it proved: a probe
      // that stopped early proves only a few (often one), and a secant
      // through that count lands just below the probe, a Hall step's worth.
      // `fallForFew` is how far the threshold falls on the secant for half
      // of kWidestSearches points fewer unpaired.
      std::uint64_t secant = 0;
      unsigned __int128 fallForFew = 0;
      constexpr std::size_t few = kWidestSearches / 2;
      if (previousFailed && lastUnpaired > highUnpaired && R == Relation::near && highUnpaired > few) {
        // Near, the count falls more slowly as it nears T*, with a long
        // tail (along the last tenth of the way, from 89 points to none, on
        // uniform sets): a secant through the counts lands below T* probe
        // after probe, and one through their logarithms, as if the fall
        // were exponential, lands as far above it as often.  The probe goes
        // halfway between where the two reach `few` points unpaired (from
        // 1 to 0.6 of the time of either alone on most sets measured).
        const auto fall = static_cast<unsigned __int128>(lastFailedAt - t);
        const std::uint64_t perProbe = log2Fixed(lastUnpaired) - log2Fixed(highUnpaired);
        const std::uint64_t toFew = log2Fixed(highUnpaired) - log2Fixed(few);
        const auto logarithmic = perProbe == 0 ? fall : fall * toFew / perProbe;
        const auto linear = fall * (highUnpaired - few) / (lastUnpaired - highUnpaired);
        const auto drop = (logarithmic + linear) / 2;
        secant = drop < t ? t - static_cast<std::uint64_t>(drop) : 0;
      } else if (previousFailed && lastUnpaired > highUnpaired) {
        const auto fall = static_cast<unsigned __int128>(lastFailedAt - t);
        const auto drop = fall * highUnpaired / (lastUnpaired - highUnpaired);
        secant = drop < t ? t - static_cast<std::uint64_t>(drop) : 0;
        fallForFew = fall * few / (lastUnpaired - highUnpaired);
      }
      previousFailed = true;
      lastFailedAt = t;
      lastFailures = failures;
      lastUnpaired = highUnpaired;
      if (lo >= hi) {
        if (!lowPairing.empty()) break;
        // T* = 0 and no perfect pairing yet: any pairing attains it.
        t = 0;
        continue;
      }
      // Far above T*, where a good part of a large set is left unpaired
      // (the estimate fell in another regime of the answer, say), Hall steps
      // and the secant gain little per probe and each probe is costly:
      // halve the gap instead, and again after a perfect probe, until a
      // probe fails with fewer unpaired.
      bisecting = highUnpaired >= std::max<std::size_t>(n / 16, kManyUnpaired);
      if (bisecting) {
        ++a.bisections;
        // With no perfect pairing yet, the estimate splits the gap better
        // than its middle does: it lies within a fraction of a percent of
        // T* more often than not, where halving from 0 would take a probe
        // per halving to climb back to it.  That probe starts afresh: the
        // failed probe left thousands unpaired in a hard remainder, where
        // the guided greedy pass pairs nearly all at the estimate.  (Once:
        // that probe either succeeds or bounds T* below the estimate.)
        if (R == Relation::far && lowPairing.empty() && guess > lo && guess < hi) {
          t = guess;
          m.restore(std::vector<Index>(n, kNone));
        } else if (R == Relation::near && lowPairing.empty()) {
          // Far below T*, with no perfect pairing yet: twice the best
          // bound's squared distance, and twice again.  T* lies within a
          // few times the bound on most inputs, where halving the range
          // down from the boxes' corners would take a probe per halving,
          // each perfect and costly.
          t = std::max(lo + 1, score(std::min(squaredOf(lo), 2 * squaredOf(hi) + 1)));
        } else {
          t = lo + (hi - lo) / 2 + 1;
        }
        continue;
      }
      if (!weak) {
        gallop = 0;
        t = hi;
        if (secant > lo && secant < hi) {
          // Above the prediction by what half of kWidestSearches points are
          // worth on the secant (an eighth of the way up at least), so that
          // the probe most likely fails with few enough unpaired for the
          // widest searches to end the search.  Near T* the prediction errs
          // by several points' worth either way, and a probe that lands
          // below T* is perfect but as costly as one that fails, and leaves
          // the upper bound where it was.
          ++a.secants;
          const std::uint64_t room = hi - secant;
          const std::uint64_t above = fallForFew < room ? static_cast<std::uint64_t>(fallForFew) : room;
          t = secant + std::max(room / 8, above);
        }
        continue;
      }
      gallop = std::max(2 * gallop, 2 * step);
      if (hi - lo > gallop) {
        ++a.bisections;
        t = hi - gallop;
        continue;
      }
    }
    if (R == Relation::far && lastPerfect && !failedOnce) {
      // The estimate was low: climb from the perfect pairing, by twice as
      // much each time, until a probe fails; or try the upper bound once it
      // is that close.
      t = rise > 0 && hi - lo > rise ? lo + rise : hi;
      rise *= 2;
    } else if (R == Relation::near && lastPerfect && !failedOnce && squaredOf(hi) > 0) {
      // Near, no probe has failed yet: the sample's answer was above T*,
      // some times it where density sets T*.  Halving the squared gap
      // would take a perfect probe per halving down to T*, each as costly
      // as one there; halving it in ratio, by the geometric mean of the
      // perfect pairing's worst pair and the nearest-partner bound, takes
      // about half as many.
      ++a.bisections;
      t = std::clamp(score(geometricMean(squaredOf(lo), squaredOf(hi))), lo + 1, hi);
    } else if (lastPerfect && !weak && !bisecting && failedOnce) {
      // The Hall steps were gaining: take one from the best upper bound.
      t = hi;
    } else {
      // Halve the gap: t in (lo, hi].
      ++a.bisections;
      t = lo + (hi - lo) / 2 + 1;
    }
    if (lastPerfect) {
      // From the perfect pairing less its pairs below t, or from the best
      // pairing above, whichever leaves fewer points unpaired; but always
      // from the perfect one while halving far above T*, where the pairing
      // above leaves a large, hard set unpaired that every perfect probe
      // would serve again.
      if (bisecting || m.countPairsFailing(squaredOf(t)) <= highUnpaired)
        m.dropPairsFailing(squaredOf(t));
      else
        m.restore(highPairing);
    }
  }
  // T* = lo = hi; the pairing that attains it is the current one when the
  // last probe was perfect, and lowPairing otherwise.
  if (!lastPerfect) m.restore(lowPairing);
  assert(score(m.worstPair()) == lo);
  a.work = m.work();

  Pairing pairing;
  pairing.squared = static_cast<std::int64_t>(squaredOf(lo));
  pairing.objective = objective;
  pairing.partner.assign(left.size(), kUnpaired);
  // With equal sizes both sets are paired whole, and left is named.
  pairing.whole = left.size() <= right.size() ? Side::left : Side::right;
  for (Index q = 0; q < n; ++q) {
    const Index u = m.fromTree().id[q];
    const Index other = m.tree().id[m.partnerOf(q)];
    if (fromLeft)
      pairing.partner[u] = other;
    else
      pairing.partner[other] = u;
  }
  return pairing;
}

}  // namespace

Pairing solve(std::span<const Point> left, std::span<const Point> right, Objective objective) {
  return solve(left, right, nullptr, {}, objective);
}

Pairing solve(std::span<const Point> left, std::span<const Point> right, SolveAnatomy* anatomy,
              const SolveObserver& observer, Objective objective) {
  if (observer) observer({SolveStage::building, 0, 0, 0});
  checkInstance(left, right);
  if (std::max(left.size(), right.size()) >= kNone)
    throw InvalidInstance("too many points: " +
                          std::to_string(std::max(left.size(), right.size())));
  return objective == Objective::maxMin ? solveIn<Relation::far>(left, right, anatomy, observer)
                                        : solveIn<Relation::near>(left, right, anatomy, observer);
}

}  // namespace bottleneck_pairing
