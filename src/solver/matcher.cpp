#include "matcher.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <functional>
#include <optional>
#include <queue>
#include <tuple>

#include "convex_hull.hpp"
#include "cut_matching.hpp"

namespace bottleneck_pairing {
namespace {

// Steps a depth-first search may take before it leaves its root to the
// later stages; most augmenting paths of a fresh probe are far shorter.
constexpr std::size_t kDepthFirstBudget = 8;
// The depth-first searches of a probe make at most size() / kDepthFirstShare
// tree queries in all.  A query costs a descent of the tree whatever the
// size, and a relabel, which serves many paths at once, costs about one
// point's work for each point; past that share the searches cost more than
// the relabels they save (at 1 000 points, unbounded, they took a third of
// the instructions on clustered sets).
constexpr std::size_t kDepthFirstShare = 16;
// Up to this many points left unpaired, one best-first search each, which
// stops at its first path, costs less than a global relabel, which explores
// the graph as far as the farthest of them.  (Each such search still tends
// to explore much of the graph near a tight cut, so only very few.)
constexpr std::size_t kFewUnpaired = 2;
// A global relabel is due after a sixteenth as many pushes as it reached
// points, or sooner once the paths stall (see pushRelabel): the labels have
// gone stale by then on the inputs measured, and a relabel, a walk of the
// tree per level against the level's hull, costs about as much as those
// pushes.  Never fewer than kMinimumWindow, below which a relabel costs
// more than the pushes it guides.
constexpr std::size_t kPointsPerPush = 16;
// Near, where the relabels are the cost and paths run long, the window is
// eight times as long: stale labels cost fewer pushes than the relabels
// that would refresh them (on uniform, curved and ring sets a window of a
// sixteenth took up to half again as long as this one; a window as long
// as the relabel's reach, longer again on clustered and collinear ones).
constexpr std::size_t kNearPointsPerPush = 2;
// A best-first search that has entered more than this share of the points
// is done again by levels: near a tight cut it explores most of the graph,
// a far point's query and a heap entry at a time.
constexpr std::size_t kBestFirstShare = 32;
// The Hall bound takes each direction whose hull has at most this many
// vertices, and otherwise only the one with fewer query points.
constexpr std::size_t kSmallHull = 256;
constexpr std::size_t kMinimumWindow = 256;
// A relabel scans a level's hull for each live point not reached yet, to
// skip the walk of the last level, while that costs at most this many
// distances per point of the level.
constexpr std::size_t kLastLevelScan = 8;
// How many points ahead a pass over a level starts loading coordinates.
constexpr std::size_t kPrefetchAhead = 16;
// A search that used up at most one in this many tree points is undone
// along their paths, in O(log n) each, instead of by a recount of the whole
// tree: a widest search from a few points often reaches only a few dozen.
constexpr std::size_t kFewTaken = 16;
// A widest search's farthest pair walks a tree over C's hull rather than C
// itself while the hull has at most one in this many of the searched-from
// points, or kHullWalkLeast.
constexpr std::size_t kHullWalkShare = 8;
constexpr std::size_t kHullWalkLeast = 64;
// After this many global relabels in one augment, once some points are
// proven dead, push-relabel stops and the probe fails with those.  Far
// above T*, where many points compete for a few far partners in a narrow
// band, each relabel settles only a few of them and dozens would be needed
// to make the pairing maximum; the dead points' Hall bound is valid
// without that, and at the lower threshold it leads to the live points
// have more partners and shorter paths.
constexpr std::size_t kRelabelsBeforeBound = 8;
// From this label of the deepest live point at a relabel on, a point that a
// push displaced, whose far labels all lie above the label it lost, waits
// for the next relabel instead of climbing.  Where paths are long, the
// labels behind the paths already taken go stale, and a chain that climbs
// wanders up and down stale slopes for thousands of pushes before it finds
// a free point or stalls the window; a step to a label equal to the one
// lost still goes, since a level holds many points.  Where paths are short,
// a climb of a level or two reaches a free point sooner than a relabel.
constexpr Index kDeepLabel = 64;
// The tighter Hall bound (cutBound) looks at the pairs across the cut from
// this many points of S per failure, and gives up past this many pairs per
// such point.
constexpr std::size_t kCutCandidates = 4;
constexpr std::size_t kCutEdges = 16;
// Below this many points in the searched-from set, a probe costs about what
// collecting and matching the cut's pairs does (a sixth of the solve at
// 1 000 points), and the tighter bound seldom saves one.
constexpr Index kCutFrom = 4000;
// Nor when its candidates would be more than this share of that set: so
// many failures come far above T*, where the count's bound steps far
// anyway, and collecting their pairs would cost more than a relabel.
constexpr std::size_t kCutShare = 16;
// The relative precision, in bits, to which the order of search tells
// points' reaches apart (see the constructor).
constexpr int kReachBits = 16;

// Takes from `tree` every available point far from some point of a level
// (the `count` points that `at` gives): one walk of the tree against the
// level's hull, since the farthest point of a set from anywhere is a hull
// vertex.  Along a curve nearly every point of a level is a vertex, and
// one walk against them all still costs less than a query per point,
// which would descend the tree's top again for each and test each box
// that straddles its far disk once per point instead of once per walk.
template <class PointAt>
void takeFarFromLevel(KdTree& tree, std::size_t count, PointAt at, std::uint64_t t, std::vector<Index>& out) {
  takeFarFromAny(tree, hullOf(count, at), t, out);
}

// The `count` points of `queries` that `holds` picks whose farthest points
// on the other side lie farthest, with those squared distances, farthest
// first (fewer when fewer reach any).  The farthest point of a side from
// anywhere is a vertex of its hull, so one walk of the query points' tree
// against the hull's vertices serves them all (forEachFarthest).  The
// largest so far are kept with the smallest on top: only a reach that
// beats the top can join, and each box of the walk keeps only the vertices
// that may reach that far from some point of it, which prunes most of it.
template <class Holds>
std::vector<std::pair<std::uint64_t, Index>> farthestReaches(std::size_t count, const KdTree& queries,
                                                             const Holds& holds, const std::vector<Point>& hull) {
  using Reach = std::pair<std::uint64_t, Index>;
  std::priority_queue<Reach, std::vector<Reach>, std::greater<>> top;
  const auto floor = [&] { return top.size() < count ? std::uint64_t{0} : top.top().first + 1; };
  const auto offer = [&](Index u, std::uint64_t squared) {
    top.push({squared, u});
    if (top.size() > count) top.pop();
  };
  forEachFarthest(queries, hull, {holds, floor, offer});
  std::vector<Reach> farthestFirst(top.size());
  for (std::size_t k = farthestFirst.size(); k-- > 0; top.pop()) farthestFirst[k] = top.top();
  return farthestFirst;
}

}  // namespace

template <Relation R>
Matcher<R>::Matcher(KdTree tree, KdTree fromTree, const std::vector<Point>& treeHull)
    : tree_(std::move(tree)), fromTree_(std::move(fromTree)) {
  // Every point of `from` is to be paired, so the tree has at least as many.
  assert(tree_.size >= fromTree_.size);
  const std::size_t n = fromTree_.size;
  partner_.assign(n, kNone);
  owner_.assign(tree_.size, kNone);
  via_.assign(tree_.size, kNone);
  entered_.assign(n, 0);
  dead_.assign(n, 0);
  order_.resize(n);
  if constexpr (R == Relation::near) {
    // Near, the tree's order: each point looks for a free point next to
    // where the one before took its own, as a sweep does along a curve.
    // Ranking the points by how far their nearest tree point lies, most
    // constrained first, took a nearest query per point, which cost more
    // than the better greedy pass saved (the tree's order took 0.74 of the
    // time over the families measured, and no more than 1.14 on any at
    // 10^5 points).
    for (Index u = 0; u < n; ++u) order_[u] = u;
    return;
  }
  // The most constrained points are searched from first, while their few
  // partners are still free: those whose farthest tree point is nearest.
  // Sorted as pairs, not through an index into the reaches: on millions
  // of points the indirection misses the cache at every comparison.
  std::vector<std::pair<std::uint64_t, Index>> byReach(n);
  for (Index u = 0; u < n; ++u) byReach[u] = {reach(u), u};
  if (!treeHull.empty() && n > 0) {
    // The exact reach, to a farthest hull vertex, from one walk of the
    // tree of `from` against the hull.  The farthest corner of the tree's
    // box alone misjudges round sets: along an annulus it ranks the points
    // at the diagonals last, and the greedy pass then leaves their regions
    // short of partners, whose paths run a quarter of the way round.
    const std::uint64_t largestBox = std::max_element(byReach.begin(), byReach.end())->first;
    [[maybe_unused]] std::size_t visited = 0;
    forEachFarthest(fromTree_, treeHull,
                    {[](Index) { return true; }, [] { return std::uint64_t{0}; },
                     [&](Index u, std::uint64_t squared) {
                       byReach[u].first = squared;
                       ++visited;
                     }});
    // With a floor of 0 the walk reaches every point.
    assert(visited == n);
    // Reaches that agree to 1 part in 2^kReachBits are ties, kept in the
    // box's order: along a circle the exact reaches differ only by the gaps
    // between points, and ordering by that noise scatters the greedy pass's
    // conflicts where the box's order sweeps along the circle.  The key
    // holds the exact reach's leading bits above the box reach's.
    const std::uint64_t largest = std::max_element(byReach.begin(), byReach.end())->first;
    const int exactShift = std::max(0, static_cast<int>(std::bit_width(largest)) - kReachBits);
    const int boxShift = std::max(0, static_cast<int>(std::bit_width(largestBox)) - (64 - kReachBits));
    for (auto& [key, u] : byReach) key = (key >> exactShift) << (64 - kReachBits) | reach(u) >> boxShift;
  }
  std::sort(byReach.begin(), byReach.end());
  for (Index k = 0; k < n; ++k) order_[k] = byReach[k].second;
}

// How widely u may choose: the farthest corner of the tree's box from it;
// near, where no such bound ranks the choice, all alike.
template <Relation R>
std::uint64_t Matcher<R>::reach(Index u) const {
  return R == Relation::far ? maxSquared(tree_.nodes[0], point(u)) : 0;
}

template <Relation R>
void Matcher<R>::setGuide(std::vector<Point> points, const std::vector<Index>& index) {
  assert(index.size() == partner_.size());
  guidePoints_ = std::move(points);
  guideIndex_ = index;
}

template <Relation R>
std::size_t Matcher<R>::countPairsFailing(std::uint64_t t) const {
  std::size_t count = 0;
  for (Index u = 0; u < size(); ++u)
    count += partner_[u] != kNone && !counts<R>(squaredTo(tree_, point(u), partner_[u]), t) ? 1 : 0;
  return count;
}

// Pairs each unpaired point, most constrained first, with a free far tree
// point: the one near its guide's target when there is a guide; otherwise
// its most constrained one, so that the tree points with few far partners
// go to the first who can take them and the widely usable ones stay for
// the rest.  One query per point, no search.
template <Relation R>
void Matcher<R>::pairGreedily(std::uint64_t t) {
  // Near, without a guide, the free point nearest u itself: the one that
  // the fewest others can use.
  if (!guideIndex_.empty() || R == Relation::near) {
    for (const Index u : order_) {
      if (partner_[u] != kNone) continue;
      const Point target = guideIndex_.empty() ? point(u) : guidePoints_[guideIndex_[u]];
      const Index p = nearFreeFar<R>(tree_, point(u), t, target);
      if (p == kNone) continue;
      pair(u, p);
      ++work_.greedyPairs;
    }
    return;
  }
  // The tree side ranked the same way, by the farthest corner of the
  // searched-from set's box; free points carry their rank as a label.
  std::vector<Index> free;
  for (Index p = 0; p < tree_.size; ++p)
    if (owner_[p] == kNone) free.push_back(p);
  if (free.empty()) return;
  std::vector<std::uint64_t> treeReach(tree_.size);
  for (const Index p : free) treeReach[p] = maxSquared(fromTree_.nodes[0], Point{tree_.x[p], tree_.y[p]});
  std::sort(free.begin(), free.end(), [&](Index a, Index b) { return treeReach[a] < treeReach[b]; });
  std::vector<Index> rank(tree_.size, kNone);
  for (Index r = 0; r < free.size(); ++r) rank[free[r]] = r;
  setLabels(tree_, std::move(rank));
  for (const Index u : order_) {
    if (partner_[u] != kNone) continue;
    const Lowest lowest = lowestFar(tree_, point(u), t, false);
    if (lowest.position == kNone) continue;
    pair(u, lowest.position);
    setLabel(tree_, lowest.position, kNone);
    ++work_.greedyPairs;
  }
}

template <Relation R>
void Matcher<R>::pair(Index u, Index p) {
  assert(partner_[u] == kNone && owner_[p] == kNone);
  partner_[u] = p;
  owner_[p] = u;
  setFree(tree_, p, false);
}

template <Relation R>
void Matcher<R>::unpairFrom(Index u) {
  const Index p = partner_[u];
  partner_[u] = kNone;
  owner_[p] = kNone;
  setFree(tree_, p, true);
}

template <Relation R>
void Matcher<R>::restore(const std::vector<Index>& partners) {
  assert(partners.size() == partner_.size() && reached_.empty() && taken_.empty());
  for (Index u = 0; u < size(); ++u)
    if (partner_[u] != kNone) unpairFrom(u);
  for (Index u = 0; u < size(); ++u)
    if (partners[u] != kNone) pair(u, partners[u]);
}

template <Relation R>
void Matcher<R>::dropPairsFailing(std::uint64_t t) {
  for (Index u = 0; u < size(); ++u)
    if (partner_[u] != kNone && !counts<R>(squaredTo(tree_, point(u), partner_[u]), t)) unpairFrom(u);
}

template <Relation R>
std::uint64_t Matcher<R>::worstPair() const {
  std::uint64_t worst = R == Relation::far ? kInfinity : 0;
  for (Index u = 0; u < size(); ++u) {
    if (partner_[u] == kNone) continue;
    const std::uint64_t d = squaredTo(tree_, point(u), partner_[u]);
    worst = R == Relation::far ? std::min(worst, d) : std::max(worst, d);
  }
  return worst;
}

template <Relation R>
void Matcher<R>::enter(Index u) {
  assert(!entered_[u]);
  entered_[u] = 1;
  reached_.push_back(u);
  ++work_.explored;
}

template <Relation R>
void Matcher<R>::take(Index p) {
  setAvailable(tree_, p, false);
  taken_.push_back(p);
}

// Re-pairs along the alternating path that ends at the free tree point p,
// whose links run back through `via` and the pairing to a free root.
template <Relation R>
void Matcher<R>::flipPath(Index p) {
  for (;;) {
    const Index u = via_[p];
    const Index previous = partner_[u];
    if (previous != kNone) {
      partner_[u] = kNone;
      owner_[previous] = kNone;
      setFree(tree_, previous, true);
    }
    pair(u, p);
    if (previous == kNone) return;
    p = previous;
  }
}

// A far point for u: a free one when there is one, since it ends the path.
template <Relation R>
Index Matcher<R>::farPartner(Index u, std::uint64_t t) const {
  const Point& a = point(u);
  const Index p = findFar<R>(tree_, a, t, true);
  return p != kNone ? p : findFar<R>(tree_, a, t, false);
}

// Depth-first search for an augmenting path from the free point root, within
// a budget of steps; applies it when found, and returns how many tree
// queries it made.  The path lives on an explicit stack.  The caller reopens.
template <Relation R>
std::size_t Matcher<R>::searchDepthFirst(Index root, std::uint64_t t, std::size_t budget) {
  ++work_.depthFirstSearches;
  path_.clear();
  enter(root);
  path_.push_back(root);
  std::size_t queries = 0;
  while (!path_.empty()) {
    const Index u = path_.back();
    const Index p = farPartner(u, t);
    ++queries;
    if (p == kNone) {
      path_.pop_back();
      continue;
    }
    if (budget-- == 0) break;
    take(p);
    via_[p] = u;
    const Index next = owner_[p];
    if (next == kNone) {
      flipPath(p);
      break;
    }
    enter(next);
    path_.push_back(next);
  }
  return queries;
}

// Opens again what a search entered or used up after the given lengths of
// `reached` and `taken`.
template <Relation R>
void Matcher<R>::reopenSince(std::size_t reachedFrom, std::size_t takenFrom) {
  for (std::size_t k = reachedFrom; k < reached_.size(); ++k) entered_[reached_[k]] = 0;
  for (std::size_t k = takenFrom; k < taken_.size(); ++k) setAvailable(tree_, taken_[k], true);
  reached_.resize(reachedFrom);
  taken_.resize(takenFrom);
}

template <Relation R>
void Matcher<R>::reopen() {
  if (!takenInBulk_) {
    reopenSince(0, 0);
    return;
  }
  // takeFar leaves counts below the boxes it emptied as they were, so the
  // counts are rebuilt: along the used-up points' paths when they are few,
  // else whole.
  for (const Index u : reached_) entered_[u] = 0;
  reached_.clear();
  // Every point a search used up is in taken_, once.
  assert(static_cast<std::size_t>(std::count(tree_.available.begin(), tree_.available.end(), 0)) == taken_.size());
  if (taken_.size() <= tree_.size / kFewTaken)
    makeAvailableAgain(tree_, taken_);
  else
    makeAllAvailable(tree_);
  taken_.clear();
  takenInBulk_ = false;
}

// Marks the closed alternating set of every dead unpaired point at once, a
// level at a time (takeFarFromLevel).  Every tree point it takes
// has a partner, since a dead point has no augmenting path, and the
// partner joins the next level.
template <Relation R>
std::size_t Matcher<R>::exploreFromDead(std::uint64_t t) {
  std::size_t head = reached_.size();
  for (const Index u : order_)
    if (partner_[u] == kNone && dead_[u] && !entered_[u]) enter(u);
  const std::size_t roots = reached_.size() - head;
  if (roots == 0) return 0;
  takenInBulk_ = true;
  while (head < reached_.size()) {
    const std::size_t end = reached_.size();
    [[maybe_unused]] const Index free = takeLevel(head, end, t);
    assert(free == kNone && "a dead point reached a free tree point");
    head = end;
  }
  return roots;
}

// Takes every available tree point far from some point of reached_[head ..
// stop), one walk of the tree, and enters the owners of those taken; returns
// a free one that it took, or kNone.
template <Relation R>
Index Matcher<R>::takeLevel(std::size_t head, std::size_t stop, std::uint64_t t) {
  found_.clear();
  if constexpr (R == Relation::near)
    takeNearFromAny(tree_, fromTree_, std::span<const Index>(reached_).subspan(head, stop - head), t, found_);
  else
    takeFarFromLevel(tree_, stop - head, [&](std::size_t k) { return point(reached_[head + k]); }, t, found_);
  Index free = kNone;
  for (const Index p : found_) {
    taken_.push_back(p);
    const Index next = owner_[p];
    if (next == kNone)
      free = p;
    else if (!entered_[next])
      enter(next);
  }
  return free;
}

// Best-first search for an augmenting path from the free point root: the
// entered point that reaches farthest is expanded first, since a point with
// a wide choice of partners is the likeliest to lead to a free one; the most
// constrained points, which hold the contested partners, wait.  Expanding a
// point takes all of its far points at once.  Returns whether a path was
// found and flipped; when not, the search's marks are a closed set.
template <Relation R>
typename Matcher<R>::Search Matcher<R>::searchBestFirst(Index root, std::uint64_t t, std::size_t budget) {
  ++work_.bestFirstSearches;
  const std::size_t rootAt = reached_.size();
  queue_ = {};
  enter(root);
  queue_.push({reach(root), root});
  while (!queue_.empty()) {
    const Index u = queue_.top().second;
    queue_.pop();
    const Index free = findFar<R>(tree_, point(u), t, true);
    if (free != kNone) {
      take(free);
      via_[free] = u;
      flipPath(free);
      return Search::found;
    }
    found_.clear();
    collectFar<R>(tree_, point(u), t, found_);
    for (const Index p : found_) {
      take(p);
      via_[p] = u;
      const Index next = owner_[p];
      enter(next);
      queue_.push({reach(next), next});
    }
    if (reached_.size() - rootAt > budget) return Search::overBudget;
  }
  return Search::failed;
}

// Breadth-first search for an augmenting path from the unpaired point
// root, a level at a time, as exploreFromDead walks them: each level takes
// every far tree point at once, and the search stops at the first level
// that takes a free one.  The path runs back through the levels, each of
// its tree points far from some point of the level before its owner's.
// Returns whether a path was found and flipped; when not, its marks are a
// closed set, as a failed best-first search's are.
template <Relation R>
bool Matcher<R>::searchByLevels(Index root, std::uint64_t t) {
  ++work_.levelSearches;
  takenInBulk_ = true;
  const std::size_t rootAt = reached_.size(), takenAt = taken_.size();
  enter(root);
  // Level i holds the points of reached_ from levelStart[i] to levelStart[i + 1].
  std::vector<std::size_t> levelStart{rootAt};
  Index end = kNone;
  for (std::size_t head = rootAt; head < reached_.size() && end == kNone;) {
    const std::size_t stop = reached_.size();
    levelStart.push_back(stop);
    end = takeLevel(head, stop, t);
    head = stop;
  }
  if (end == kNone) return false;
  Index p = end;
  for (std::size_t level = levelStart.size() - 1; level-- > 0;) {
    std::size_t k = levelStart[level];
    while (!counts<R>(squaredTo(tree_, point(reached_[k]), p), t)) ++k;
    assert(k < levelStart[level + 1]);
    via_[p] = reached_[k];
    if (level > 0) p = partner_[reached_[k]];
  }
  flipPath(end);
  // The walks left counts stale below the boxes they emptied, and the dead
  // points' marks stay: the counts are rebuilt from the points.
  for (std::size_t k = rootAt; k < reached_.size(); ++k) entered_[reached_[k]] = 0;
  for (std::size_t k = takenAt; k < taken_.size(); ++k) tree_.available[taken_[k]] = 1;
  reached_.resize(rootAt);
  taken_.resize(takenAt);
  recountAll(tree_);
  return true;
}

// A widest search's spread: takes what the points reached_[head ...] reach
// at `value`, a level at a time (takeLevel), recording each level and, per
// tree point taken, the level that took it, until a level takes a free
// tree point; returns the first such that it took (else kNone).
template <Relation R>
Index Matcher<R>::spreadFrom(std::size_t head, std::uint64_t value, std::vector<WidestLevel>& levels,
                             std::vector<Index>& takenBy) {
  while (head < reached_.size()) {
    const std::size_t stop = reached_.size();
    const auto level = static_cast<Index>(levels.size());
    levels.push_back({head, stop, value});
    const bool anyFree = takeLevel(head, stop, value) != kNone;
    // Every point the walk took is used up, the ones after a free one too.
    takenBy.resize(taken_.size(), level);
    head = stop;
    if (anyFree)
      for (const Index p : found_)
        if (owner_[p] == kNone) return p;
  }
  return kNone;
}

// Sets via_ along the path that ends at the free tree point `end` of a
// widest search: a tree point that a level took records only the level
// (takenBy, in the order of taken_; kNone when via_ is set already), and
// a scan of the level finds a point of it that reaches the tree point at
// the level's value.
template <Relation R>
void Matcher<R>::linkPath(Index end, const std::vector<WidestLevel>& levels, const std::vector<Index>& takenBy) {
  assert(takenBy.size() == taken_.size());
  // The level that took a tree point on the path: by a search of the taken
  // points sorted by position when they are few, else from an array over
  // the tree.
  std::vector<std::pair<Index, Index>> byPosition;
  std::vector<Index> byTree;
  if (taken_.size() <= tree_.size / kFewTaken) {
    for (std::size_t k = 0; k < taken_.size(); ++k) byPosition.emplace_back(taken_[k], takenBy[k]);
    std::sort(byPosition.begin(), byPosition.end());
  } else {
    byTree.assign(tree_.size, kNone);
    for (std::size_t k = 0; k < taken_.size(); ++k) byTree[taken_[k]] = takenBy[k];
  }
  const auto levelOf = [&](Index p) {
    if (!byTree.empty()) return byTree[p];
    const auto it = std::lower_bound(byPosition.begin(), byPosition.end(), std::pair<Index, Index>{p, 0});
    assert(it != byPosition.end() && it->first == p);
    return it->second;
  };
  for (Index p = end;;) {
    if (const Index taker = levelOf(p); taker != kNone) {
      const WidestLevel& level = levels[taker];
      std::size_t k = level.begin;
      while (k < level.end && !counts<R>(squaredTo(tree_, point(reached_[k]), p), level.value)) ++k;
      assert(k < level.end);
      via_[p] = reached_[k];
    }
    const Index u = via_[p];
    if (partner_[u] == kNone) break;
    p = partner_[u];
  }
}

// A search for the widest path in the order of the values a path can reach,
// as Dijkstra's is in the order of distance.  Everything that the points
// reached so far, C, reach at the current value v is taken at once, a level
// at a time, as a relabel takes it; then no edge leaving C is as far as v,
// and the farthest one left, one dual walk of a tree over C (or over its
// hull) and the tree of the points left (farthestPair), is the next value.
// The first free tree point taken ends the widest path.  A tree point that
// a level took records only the level; the path is found back afterwards
// by a scan of each such level on it for a point far enough from it.
template <Relation R>
std::uint64_t Matcher<R>::augmentWidest(std::uint64_t cap) {
  if constexpr (R == Relation::near) return augmentNearest(cap);
  assert(reached_.empty() && taken_.empty() && unpaired() > 0);
  ++work_.widestSearches;
  takenInBulk_ = true;
  std::vector<WidestLevel> levels;
  // Per tree point taken, in the order of taken_: the level that took it,
  // or kNone when one farthest pair did, whose point of `from` is then in
  // via_ already.
  std::vector<Index> takenBy;
  Index end = kNone;
  std::uint64_t widest = 0;  // the path's value, once `end` is found
  // Takes what the points reached_[head ...] reach at `value`, level by
  // level, until it takes a free tree point.
  const auto spread = [&](std::size_t head, std::uint64_t value) {
    end = spreadFrom(head, value, levels, takenBy);
    if (end != kNone) widest = value;
  };
  for (Index u = 0; u < size(); ++u)
    if (partner_[u] == kNone) enter(u);
  spread(0, cap);
  // A small C gets a tree of its own for each farthest pair, so that the
  // search costs what it reaches.  A large one is represented by its hull,
  // grown from the last one as C grows: the farthest point of C from any
  // point is a vertex, and a tree over a few thousand vertices prunes the
  // walk far better than C's tens of thousands of points do.  When even
  // the hull is large (points along a curve), C is marked available in the
  // searched-from tree instead.
  std::vector<Point> reachedPoints, reachedHull;
  std::size_t hulled = 0;  // points of C that reachedHull covers; 0 while C is small
  bool marking = false;
  for (std::size_t marked = 0; end == kNone;) {
    if (!marking && (hulled > 0 || reached_.size() > fromTree_.size / kFewTaken)) {
      HullBuilder grown(std::max(kHullWalkLeast, fromTree_.size / kHullWalkShare));
      for (const Point& h : reachedHull) grown.add(h);
      for (; hulled < reached_.size(); ++hulled) grown.add(point(reached_[hulled]));
      reachedHull = grown.take();
      if (reachedHull.empty()) {
        makeNoneAvailable(fromTree_);
        marking = true;
      }
    }
    FarthestPair next;
    if (marking) {
      for (; marked < reached_.size(); ++marked) setAvailable(fromTree_, reached_[marked], true);
      next = farthestPair(fromTree_, tree_, 0);
    } else {
      // C's own points while it is small, else its hull's vertices, each of
      // them a point of C that a scan of C finds back.
      // C only grows, so only its new points join.
      if (hulled == 0)
        for (std::size_t k = reachedPoints.size(); k < reached_.size(); ++k) reachedPoints.push_back(point(reached_[k]));
      const KdTree own = buildKdTree(hulled == 0 ? reachedPoints : reachedHull);
      next = farthestPair(own, tree_, 0);
      assert(next.a != kNone);
      if (hulled == 0) {
        next.a = reached_[own.id[next.a]];
      } else {
        const Point vertex{own.x[next.a], own.y[next.a]};
        const auto at = std::find_if(reached_.begin(), reached_.end(), [&](Index u) { return point(u) == vertex; });
        assert(at != reached_.end());
        next.a = *at;
      }
    }
    // The tree has a free point, which every point of C is at distance 0 or
    // more from, so an edge leaves C until the path ends.
    assert(next.b != kNone);
    take(next.b);
    takenBy.push_back(kNone);
    via_[next.b] = next.a;
    if (owner_[next.b] == kNone) {
      end = next.b;
      widest = next.squared;
      break;
    }
    const std::size_t head = reached_.size();
    enter(owner_[next.b]);
    spread(head, next.squared);
  }
  if (marking) makeAllAvailable(fromTree_);
  linkPath(end, levels, takenBy);
  assert(widest <= cap);
  flipPath(end);
  reopen();
  return widest;
}

// The widest search of the near relation: Prim's growth of C, the points
// reached so far, by the nearest pair that leaves it.  Everything that C
// reaches at the current value is taken at once, a level at a time, as a
// relabel takes a level (takeNearFromAny); then each point of C waits in a
// heap with its nearest available tree point, the nearest wait goes first,
// and one whose tree point another has taken since is asked again
// (availability only shrinks, so a wait whose point is still there is still
// its point's nearest).  A tree point taken enters its partner, which
// spreads at the value in turn.  The value of the widest path is the
// largest pair taken when the first free tree point is: below that, C had
// no pair leaving it, and every pair on the path is at most it.
//
// Most of C lies inside, far from any point still available, and the
// search mostly ends a little above `cap`: a point asks only within a
// sixteenth above the current value, or within the nearest wait's value
// when that is nearer, and one with nothing there waits as "nothing
// below" that bound, to ask again, farther, only if the search climbs
// that far.
template <Relation R>
std::uint64_t Matcher<R>::augmentNearest(std::uint64_t cap) {
  assert(reached_.empty() && taken_.empty() && unpaired() > 0);
  ++work_.widestSearches;
  takenInBulk_ = true;
  // A wait: a value, the point of `from`, and its nearest tree point at
  // that value; or kNone, when no tree point is at or below value - 1.
  using Wait = std::tuple<std::uint64_t, Index, Index>;
  std::priority_queue<Wait, std::vector<Wait>, std::greater<>> waits;
  const auto farther = [](std::uint64_t squared) { return squared > kInfinity / 2 ? kInfinity : squared + squared / 16; };
  const auto wait = [&](Index u, std::uint64_t bound) {
    // Nothing beyond the nearest wait can come before it.
    if (!waits.empty() && std::get<2>(waits.top()) != kNone) bound = std::min(bound, std::get<0>(waits.top()));
    const Farthest nearest = farthest<R>(tree_, point(u), bound);
    if (nearest.position != kNone)
      waits.push({std::max(cap, nearest.squared), u, nearest.position});
    else if (bound != kInfinity)
      waits.push({bound + 1, u, kNone});
  };
  std::vector<WidestLevel> levels;
  std::vector<Index> takenBy;
  Index end = kNone;
  std::uint64_t widest = cap;
  const auto spread = [&](std::size_t head) { end = spreadFrom(head, widest, levels, takenBy); };
  for (Index u = 0; u < size(); ++u)
    if (partner_[u] == kNone) enter(u);
  std::size_t waiting = 0;  // reached_[0 .. waiting) wait in the heap
  spread(0);
  while (end == kNone) {
    // Nothing available is at `widest` or nearer to C now.
    for (; waiting < reached_.size(); ++waiting) wait(reached_[waiting], widest == 0 ? kInfinity : farther(widest));
    // The tree has a free point, which every point of C may take, until
    // the path ends.
    assert(!waits.empty());
    const auto [value, u, p] = waits.top();
    waits.pop();
    if (p == kNone || !tree_.available[p]) {
      wait(u, farther(std::max(value, widest)));
      continue;
    }
    widest = std::max(widest, value);
    take(p);
    takenBy.push_back(kNone);
    via_[p] = u;
    wait(u, farther(widest));
    if (owner_[p] == kNone) {
      end = p;
      break;
    }
    const std::size_t head = reached_.size();
    enter(owner_[p]);
    spread(head);
  }
  linkPath(end, levels, takenBy);
  flipPath(end);
  reopen();
  return widest;
}

template <Relation R>
std::size_t Matcher<R>::unpaired() const {
  std::size_t count = 0;
  for (const Index p : partner_) count += p == kNone ? 1 : 0;
  return count;
}

// Labels every tree point with its alternating distance to a free tree point
// (0 for a free one, then 2, 4, ...), by one breadth-first search backwards
// from all free tree points at once: a tree point at distance d leads to the
// unvisited far points of `from` (found in fromTree_), and the partner of
// each of those is at d + 2.  The search stops once every live unpaired point
// is reached; the points not reached by then get the next level as a lower
// bound.  The level that reaches the last of them is not walked at all when
// a scan of its hull shows that it reaches every one left: on a near-tight
// cut that level is the whole far side of the cut, often a third of the
// points, and all it would label gets the same bound anyway.  A search that
// runs out first proves that the unpaired points it
// never reached have no augmenting path: they are dead for this threshold,
// and so are the tree points it never reached.  Leaves in active_ the live
// unpaired points it reached, nearest first.
template <Relation R>
typename Matcher<R>::Relabelled Matcher<R>::globalRelabel(std::uint64_t t, bool keepOld) {
  ++work_.relabels;
  std::vector<Index> liveList;
  for (Index u = 0; u < size(); ++u)
    if (partner_[u] == kNone && !dead_[u]) liveList.push_back(u);
  const std::size_t live = liveList.size();
  std::vector<Index> labels(tree_.size, kNone);
  std::vector<Index>& queue = path_;
  queue.clear();
  active_.clear();
  for (Index p = 0; p < tree_.size; ++p)
    if (owner_[p] == kNone) {
      labels[p] = 0;
      queue.push_back(p);
    }
  std::size_t reachedLive = 0, reachedAll = 0;
  // Whether every live point not reached yet is far from some vertex of a
  // level's hull, so from some point of the level.
  const auto reachesRest = [&](const std::vector<Point>& hull) {
    return std::all_of(liveList.begin(), liveList.end(), [&](Index u) {
      if (!fromTree_.available[u]) return true;  // reached already
      const Point a = point(u);
      return std::any_of(hull.begin(), hull.end(),
                         [&](const Point& h) { return static_cast<std::uint64_t>(distance(a, h)) >= t; });
    });
  };
  Index deepest = 0;
  bool complete = true;
  Index stopLevel = 0;
  // A level at a time, as takeFarFromLevel serves it.
  for (std::size_t head = 0; head < queue.size();) {
    const Index levelLabel = labels[queue[head]];
    if (reachedLive == live) {
      complete = false;
      stopLevel = levelLabel;
      break;
    }
    const std::size_t end = queue.size();
    found_.clear();
    if constexpr (R == Relation::near) {
      // The points near some point of a set are not those near its hull's
      // vertices: one walk against the level's points themselves.
      takeNearFromAny(fromTree_, tree_, std::span<const Index>(queue).subspan(head, end - head), t, found_);
    } else {
      // The hull's passes read the level in order, each point's coordinates
      // at a place of its own in arrays far larger than the cache, and on a
      // level of many points the loads started when they joined the queue
      // are long evicted by then: each step starts the load of the point
      // kPrefetchAhead on.
      const std::vector<Point> hull = hullOf(end - head, [&](std::size_t k) {
        if (head + k + kPrefetchAhead < end) prefetchPoint(tree_, queue[head + k + kPrefetchAhead]);
        const Index p = queue[head + k];
        return Point{tree_.x[p], tree_.y[p]};
      });
      // The scan costs at most a few distances per point of the level.
      if ((live - reachedLive) * hull.size() <= kLastLevelScan * (end - head) && reachesRest(hull)) {
        for (const Index u : liveList)
          if (fromTree_.available[u]) active_.push_back({u, kNone});
        reachedLive = live;
        deepest = levelLabel;
        continue;  // the search stops at this level, unwalked
      }
      takeFarFromAny(fromTree_, hull, t, found_);
    }
    head = end;
    for (const Index u : found_) {
      ++reachedAll;
      const Index next = partner_[u];
      if (next == kNone) {
        assert(!dead_[u]);
        ++reachedLive;
        active_.push_back({u, kNone});
        deepest = levelLabel;
      } else {
        labels[next] = levelLabel + 2;
        queue.push_back(next);
        prefetchPoint(tree_, next);
      }
    }
  }
  if (complete) {
    for (Index q = 0; q < fromTree_.size; ++q)
      if (fromTree_.available[q] && partner_[q] == kNone) dead_[q] = 1;
  } else {
    for (Index p = 0; p < tree_.size; ++p)
      if (labels[p] == kNone) labels[p] = keepOld ? std::max(tree_.label[p], stopLevel + 2) : stopLevel + 2;
  }
  work_.relabelled += reachedAll;
  setLabels(tree_, std::move(labels));
  makeAllAvailable(fromTree_);
  return {reachedAll, deepest};
}

// Push-relabel on the pairing, served from the unpaired points: an unpaired
// point u takes its far tree point p of smallest label (the first step of
// its shortest alternating path, while the labels are exact), freeing p's
// old partner, which is served next; p's label rises to two more than the
// second smallest, the distance that it now has through u.  Every label
// stays a lower bound on its point's distance, so a point whose far labels
// all exceed 2n has no augmenting path.  On long paths (kDeepLabel) a
// freed partner that could only climb waits for the next relabel instead,
// and the window ends early once every chain has ended or waits.  Stops
// when every unpaired point is paired or dead, or when few are left for
// the best-first searches; or early, returning true, after
// kRelabelsBeforeBound relabels once some point is dead.
//
// Right after a relabel the paths come fast, each in about as many pushes
// as it is long; then they slow down, as the free points that the labels
// lead to are taken and the labels behind them go stale.  Counting a
// relabel as `window` pushes, the window's average cost per path so far is
// (window + pushes) / paths; once the pushes since the last path exceed
// that, and exceed what the deepest live point's own path takes, a fresh
// relabel is the cheaper way to the next path (far only; see stalled).
// (Near a tight cut a window's paths often all come in its first tenth.)
template <Relation R>
bool Matcher<R>::pushRelabel(std::uint64_t t) {
  const std::uint64_t limit64 = std::min<std::uint64_t>(2 * std::uint64_t{size()} + 1, kNone - 2);
  const auto limit = static_cast<Index>(limit64);
  bool keepOld = false;
  std::size_t window = 0, pushes = 0, live = 0, dead = 0, relabels = 0;
  // Paths completed in this window, the pushes when the last one did, and
  // the deepest live point's label at the relabel.
  std::size_t paths = 0, lastPath = 0;
  Index deepest = 0;
  // Tree points per label (labels are even).  A label that no tree point
  // holds any more is a gap: labels fall by at most 2 along an alternating
  // path, so no tree point labelled above it reaches a free one.  Those are
  // labelled absent at once, and the points that reach only them turn dead
  // at their next push, instead of pushing each other's labels up by 2 a
  // push until the next relabel (pushes behind a saturated cut).
  std::vector<Index> count;
  Index highest = 0;
  const auto countLabels = [&] {
    count.assign(limit / 2 + 2, 0);
    highest = 0;
    for (const Index l : tree_.label) {
      if (l == kNone) continue;
      assert(l % 2 == 0 && l / 2 < count.size());
      ++count[l / 2];
      highest = std::max(highest, l);
    }
  };
  const auto closeGap = [&](Index empty) {
    std::vector<Index> labels = tree_.label;
    for (Index& l : labels)
      if (l != kNone && l > empty) {
        --count[l / 2];
        l = kNone;
      }
    highest = empty;
    setLabels(tree_, std::move(labels));
    ++work_.gaps;
  };
  const auto relabel = [&] {
    const Relabelled relabelled = globalRelabel(t, keepOld);
    window = std::max(kMinimumWindow, relabelled.reached / (R == Relation::near ? kNearPointsPerPush : kPointsPerPush));
    deepest = relabelled.deepest;
    countLabels();
    keepOld = true;
    pushes = 0;
    paths = 0;
    lastPath = 0;
    dead = 0;
    for (Index u = 0; u < size(); ++u)
      if (partner_[u] == kNone && dead_[u]) ++dead;
    // Nearest to a free tree point first (served from the back): their
    // short paths go through before the far points' chains contend for the
    // same few partners.
    std::reverse(active_.begin(), active_.end());
    live = active_.size();
    ++relabels;
  };
  const auto stalled = [&] {
    const std::size_t idle = pushes - lastPath;
    // Near, where paths run long and the relabels are the cost, a window
    // runs to its end: a path that comes late in it still costs less than
    // the relabel that a stall would start (stopping at stalls took twice
    // as long on uniform and curved sets, and no less anywhere).
    if constexpr (R == Relation::near) return false;
    return paths > 0 && idle > 2 * std::size_t{deepest} && idle * paths > window + pushes;
  };
  relabel();
  // After a relabel every live point is active, and the first chain, on
  // exact labels, ends at a free point: each window makes progress.
  while (live > 0) {
    if (active_.empty() || pushes >= window || stalled()) {
      if (live <= kFewUnpaired) return false;
      if (relabels >= kRelabelsBeforeBound && dead > 0) return true;
      relabel();
      continue;
    }
    const auto [u, lost] = active_.back();
    active_.pop_back();
    if (partner_[u] != kNone || dead_[u]) continue;
    const Lowest lowest = lowestFar<R>(tree_, point(u), t);
    if (lowest.first >= limit) {
      dead_[u] = 1;
      --live;
      ++dead;
      continue;
    }
    // A climb on long paths: u stays unpaired and live, and the next
    // relabel serves it again.
    if (deepest >= kDeepLabel && lost != kNone && lowest.first > lost) continue;
    const Index p = lowest.position;
    const Index previous = owner_[p];
    if (previous != kNone) {
      partner_[previous] = kNone;
      active_.push_back({previous, lowest.first});
    } else {
      setFree(tree_, p, false);
      --live;
      ++paths;
      lastPath = pushes + 1;
    }
    partner_[u] = p;
    owner_[p] = u;
    const Index next = lowest.second >= limit - 2 ? kNone : lowest.second + 2;
    setLabel(tree_, p, next);
    if (next != kNone) {
      ++count[next / 2];
      highest = std::max(highest, next);
    }
    if (--count[lowest.first / 2] == 0 && lowest.first < highest) closeGap(lowest.first);
    ++work_.pushes;
    ++pushes;
  }
  return false;
}

template <Relation R>
std::size_t Matcher<R>::augment(std::uint64_t t) {
  assert(reached_.empty() && taken_.empty());
  pairGreedily(t);
  // Short paths first, each found cheaply in depth; a search that runs long
  // is undone and left to the later stages.
  std::size_t queries = size() / kDepthFirstShare;
  for (const Index u : order_) {
    if (queries == 0) break;
    if (partner_[u] != kNone) continue;
    queries -= std::min(queries, searchDepthFirst(u, t, kDepthFirstBudget));
    reopen();
  }
  std::fill(dead_.begin(), dead_.end(), std::uint8_t{0});
  const bool stoppedEarly = unpaired() > kFewUnpaired && pushRelabel(t);
  const std::size_t dead = exploreFromDead(t);
  // The live points wait for the next threshold; the dead ones fail now.
  if (stoppedEarly) return dead;
  // The rest one best-first search each, outside the dead points' set.  A
  // search that fails proves that its point has no path now nor later at
  // this threshold, so its marks stay, and later searches stop at them.
  std::size_t unpaired = 0;
  for (const Index u : order_) {
    if (partner_[u] != kNone) continue;
    if (entered_[u]) {
      // Dead, and already in the marked closed set.
      ++unpaired;
      continue;
    }
    const std::size_t reachedBefore = reached_.size(), takenBefore = taken_.size();
    const Search search = searchBestFirst(u, t, size() / kBestFirstShare);
    // A failed search's marks stay; the others' go, and one that ran long
    // starts again by levels.
    if (search != Search::failed) reopenSince(reachedBefore, takenBefore);
    const bool paired = search == Search::found || (search == Search::overBudget && searchByLevels(u, t));
    if (!paired) ++unpaired;
  }
  assert(unpaired > 0 || reached_.empty());
  return unpaired;
}

template <Relation R>
std::uint64_t Matcher<R>::hallBound(std::size_t failures) const {
  if constexpr (R == Relation::near) return nearHallBound(failures);
  assert(failures > 0);
  // The `failures`-th largest reach of a list, farthest first (or 0, with fewer).
  const auto nth = [&](const std::vector<Reach>& reaches) {
    return reaches.size() < failures ? 0 : reaches[failures - 1].first;
  };
  // Both hulls whole, however many vertices they have: a walk against
  // thousands of vertices along a circle still costs less than a farthest
  // query per point, whose far disk's edge runs beside the circle.
  const std::size_t outsideCount = tree_.size - taken_.size();
  HullBuilder outsideHull(outsideCount);
  outsideHull.addAll(tree_.size, [&](std::size_t p) {
    return tree_.available[p] ? std::optional<Point>{{tree_.x[p], tree_.y[p]}} : std::nullopt;
  });
  const std::vector<Point> outside = outsideHull.take();
  const std::vector<Point> inside = hullOf(reached_.size(), [&](std::size_t k) { return point(reached_[k]); });
  const auto small = [](const std::vector<Point>& hull) { return !hull.empty() && hull.size() <= kSmallHull; };
  // Each direction alone bounds T*, and against a large hull its walk
  // keeps many vertices in every box.  So a direction whose hull has at
  // most kSmallHull vertices runs; when neither has, only the direction
  // with fewer query points runs, and the other is left out.  (Running
  // both always gives other bounds, and on one input a search 20 % longer.)
  const bool byInside = small(outside) || (!small(inside) && reached_.size() <= outsideCount);
  const bool byOutside = small(inside) || (!small(outside) && !byInside);
  const bool cut = size() >= kCutFrom && kCutCandidates * failures <= size() / kCutShare;
  // Each of `failures` points of S needs its own partner outside, so at
  // least that many points of S reach that far outside ...  The same walk
  // finds the cut's candidates, when it runs.
  assert(static_cast<std::size_t>(std::count(entered_.begin(), entered_.end(), 1)) == reached_.size());
  std::vector<Reach> reaching;
  if (byInside || cut)
    reaching = farthestReaches(cut ? kCutCandidates * failures : failures, fromTree_,
                               [&](Index u) { return entered_[u] != 0; }, outside);
  const std::uint64_t fromInside = nth(reaching);
  // ... and, the partners being distinct, at least that many points outside
  // reach that far into S.
  std::vector<Reach> fromOutside;
  if (byOutside)
    fromOutside = farthestReaches(failures, tree_, [&](Index p) { return tree_.available[p] != 0; }, inside);
  const std::uint64_t bound = !byInside    ? nth(fromOutside)
                              : !byOutside ? fromInside
                                           : std::min(fromInside, nth(fromOutside));
  return cut ? cutBound(failures, bound, reaching) : bound;
}

// Near: each of `failures` points of S has its own partner outside, at
// least as far as its nearest point there, so T* is at least the
// failures-th smallest of those distances over S, each beyond the
// threshold since the failed explorations took every point near enough.
// One nearest query per point of S, with the used-up points unavailable,
// each bounded by the failures-th smallest found so far.
template <Relation R>
std::uint64_t Matcher<R>::nearHallBound(std::size_t failures) const {
  assert(failures > 0 && reached_.size() >= failures);
  // The `failures` smallest so far, the largest on top: a query asks only
  // that near, and most of S, inside, has nothing available so near.
  std::priority_queue<std::uint64_t> smallest;
  for (const Index u : reached_) {
    const std::uint64_t bound = smallest.size() < failures ? kInfinity : smallest.top();
    const Farthest f = farthest<R>(tree_, point(u), bound);
    if (f.position == kNone) continue;
    smallest.push(f.squared);
    if (smallest.size() > failures) smallest.pop();
  }
  // Outside is never empty: it holds more points than S has partners.
  assert(smallest.size() == failures);
  return smallest.top();
}

// The `failures` points of S that need partners outside need distinct
// ones, and the two counts above ask only that enough points on each side
// reach far enough: where the far pairs across the cut crowd onto a few
// points (along circles, say), no such matching exists at that value.  The
// best matching of `failures` edges among the pairs that cross the cut
// bounds T* in turn, and it takes only the few farthest pairs: those from
// the points of S that reach farthest outside (`candidates`, farthest
// first), kCutCandidates times as many as the failures.  When those pairs
// number more than kCutEdges per candidate, or hold no such matching,
// `bound` stands.
template <Relation R>
std::uint64_t Matcher<R>::cutBound(std::size_t failures, std::uint64_t bound, const std::vector<Reach>& candidates) const {
  const std::size_t wanted = kCutCandidates * failures;
  if (candidates.size() < failures) return bound;
  // Every pair across the cut at `least` or more comes from a candidate: a
  // full list may have left out points that tie its smallest reach.
  const std::uint64_t least = candidates.back().first + (candidates.size() < wanted ? 0 : 1);
  std::vector<ValuedEdge> edges;
  std::vector<Index> far;
  for (const Reach& candidate : candidates) {
    const Index u = candidate.second;
    far.clear();
    collectFar(tree_, point(u), least, far);
    for (const Index p : far) edges.push_back({squaredTo(tree_, point(u), p), u, p});
    if (edges.size() > kCutEdges * wanted) return bound;
  }
  const std::optional<std::uint64_t> matched = largestMatchingValue(std::move(edges), failures);
  return matched ? std::min(*matched, bound) : bound;
}

template class Matcher<Relation::far>;
template class Matcher<Relation::near>;

}  // namespace bottleneck_pairing
