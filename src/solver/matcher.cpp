#include "matcher.hpp"

#include <algorithm>
#include <cassert>
#include <functional>
#include <queue>

namespace bottleneck_pairing {
namespace {

// Steps a depth-first search may take before it leaves its root to the
// phases; most augmenting paths are far shorter.
constexpr std::size_t kDepthFirstBudget = 8;
// Up to this many points left unpaired, one search each serves them better
// than phases.
constexpr std::size_t kFewUnpaired = 64;

void enter(Matcher& m, Index u) {
  assert(!m.entered[u]);
  m.entered[u] = 1;
  m.reached.push_back(u);
}

void take(Matcher& m, Index p) {
  setAvailable(m.tree, p, false);
  m.taken.push_back(p);
}

// Re-pairs along the alternating path that ends at the free tree point p,
// whose links run back through `via` and the pairing to a free root.
void flipPath(Matcher& m, Index p) {
  for (;;) {
    const Index u = m.via[p];
    const Index previous = m.partner[u];
    if (previous != kNone) m.owner[previous] = kNone;
    pair(m, u, p);
    if (previous == kNone) return;
    p = previous;
  }
}

// A far point for u: a free one when there is one, since it ends the path.
Index farPartner(const Matcher& m, Index u, std::uint64_t t) {
  const Point& a = (*m.from)[u];
  const Index p = findFar(m.tree, a, t, true);
  return p != kNone ? p : findFar(m.tree, a, t, false);
}

// Depth-first search for an augmenting path from the free point root, within
// a budget of steps; applies it when found.  The path lives on an explicit
// stack.  The caller reopens.
void searchDepthFirst(Matcher& m, Index root, std::uint64_t t, std::size_t budget) {
  m.path.clear();
  enter(m, root);
  m.path.push_back(root);
  while (!m.path.empty()) {
    const Index u = m.path.back();
    const Index p = farPartner(m, u, t);
    if (p == kNone) {
      m.path.pop_back();
      continue;
    }
    if (budget-- == 0) return;
    take(m, p);
    m.via[p] = u;
    const Index next = m.owner[p];
    if (next == kNone) {
      flipPath(m, p);
      return;
    }
    enter(m, next);
    m.path.push_back(next);
  }
}

// Opens again what a search entered or used up after the given lengths of
// `reached` and `taken`.
void reopenSince(Matcher& m, std::size_t reachedFrom, std::size_t takenFrom) {
  for (std::size_t k = reachedFrom; k < m.reached.size(); ++k) m.entered[m.reached[k]] = 0;
  for (std::size_t k = takenFrom; k < m.taken.size(); ++k) setAvailable(m.tree, m.taken[k], true);
  m.reached.resize(reachedFrom);
  m.taken.resize(takenFrom);
}

// Best-first search for an augmenting path from the free point root: the
// entered point that reaches farthest is expanded first, since a point with
// a wide choice of partners is the likeliest to lead to a free one; the most
// constrained points, which hold the contested partners, wait.  Expanding a
// point takes all of its far points at once.  Returns whether a path was
// found and flipped; when not, the search's marks are a closed set.
bool searchBestFirst(Matcher& m, Index root, std::uint64_t t) {
  const std::vector<Point>& from = *m.from;
  std::priority_queue<std::pair<std::uint64_t, Index>>& queue = m.queue;
  queue = {};
  enter(m, root);
  queue.push({m.reach[root], root});
  while (!queue.empty()) {
    const Index u = queue.top().second;
    queue.pop();
    const Index free = findFar(m.tree, from[u], t, true);
    if (free != kNone) {
      take(m, free);
      m.via[free] = u;
      flipPath(m, free);
      return true;
    }
    m.found.clear();
    collectFar(m.tree, from[u], t, m.found);
    for (const Index p : m.found) {
      take(m, p);
      m.via[p] = u;
      const Index next = m.owner[p];
      enter(m, next);
      queue.push({m.reach[next], next});
    }
  }
  return false;
}

// One Hopcroft-Karp phase.  A breadth-first search from every free point at
// once takes, for each entered point in turn, all of its far points still
// available: a point of the tree side lands in layer k when a point of layer
// k takes it first, and its partner joins layer k + 1.  The search stops
// after the first layer that holds free points.  Then a depth-first search
// from each free point walks down the layers, from a point of layer k to any
// far unused point of layer k, and flips every path it completes; the paths
// are vertex-disjoint, and together they use the layers fully, as the
// tree of first takers alone would not.  Returns how many paths were
// flipped; when none, the search's marks stay in place and no edge at t
// leaves them.
std::size_t phase(Matcher& m, std::uint64_t t) {
  const std::vector<Point>& from = *m.from;
  assert(m.reached.empty() && m.taken.empty());
  for (const Index u : m.order) {
    if (m.partner[u] != kNone) continue;
    enter(m, u);
    m.layer[u] = 0;
  }
  Index freeLayer = kNone;
  for (std::size_t head = 0; head < m.reached.size(); ++head) {
    const Index u = m.reached[head];
    const Index k = m.layer[u];
    if (k > freeLayer) break;
    m.found.clear();
    collectFar(m.tree, from[u], t, m.found);
    m.childrenBegin[u] = static_cast<Index>(m.taken.size());
    m.childrenEnd[u] = static_cast<Index>(m.taken.size() + m.found.size());
    for (const Index p : m.found) {
      take(m, p);
      m.via[p] = k;  // for now: the layer of the point that took it
      const Index next = m.owner[p];
      if (next == kNone) {
        freeLayer = std::min(freeLayer, k);
      } else {
        enter(m, next);
        m.layer[next] = k + 1;
      }
    }
  }
  if (freeLayer == kNone) return 0;

  // A tree per layer over its taken points, all of them available.
  std::vector<KdTree> layers(freeLayer + 1);
  std::vector<std::vector<Index>> members(freeLayer + 1);
  for (const Index p : m.taken)
    if (m.via[p] <= freeLayer) members[m.via[p]].push_back(p);
  for (Index k = 0; k <= freeLayer; ++k) {
    if (members[k].empty()) continue;
    std::vector<Point> points;
    points.reserve(members[k].size());
    for (const Index p : members[k]) points.push_back({m.tree.x[p], m.tree.y[p]});
    layers[k] = buildKdTree(points);
    for (Index q = 0; q < layers[k].size; ++q) {
      const Index p = members[k][layers[k].id[q]];
      m.layerPosition[p] = q;
      setFree(layers[k], q, m.owner[p] == kNone);
    }
  }
  // The points a point took itself are far from it by construction: the
  // depth-first search tries them before it asks its layer's tree.
  for (std::size_t r = 0; r < m.reached.size(); ++r) {
    const Index u = m.reached[r];
    if (m.layer[u] > freeLayer) break;
    m.cursor[u] = m.childrenBegin[u];
  }
  const auto use = [&](Index k, Index p) { setAvailable(layers[k], m.layerPosition[p], false); };
  const auto unused = [&](Index k, Index p) {
    return layers[k].available[m.layerPosition[p]] && (k < freeLayer || m.owner[p] == kNone);
  };

  std::size_t flipped = 0;
  for (std::size_t r = 0; r < m.reached.size() && m.layer[m.reached[r]] == 0; ++r) {
    m.path.assign(1, m.reached[r]);
    while (!m.path.empty()) {
      const Index u = m.path.back();
      const Index k = m.layer[u];
      Index p = kNone;
      while (m.cursor[u] < m.childrenEnd[u] && p == kNone) {
        const Index child = m.taken[m.cursor[u]++];
        if (unused(k, child)) p = child;
      }
      if (p == kNone && layers[k].size > 0) {
        const Index q = findFar(layers[k], from[u], t, k == freeLayer);
        if (q != kNone) p = members[k][layers[k].id[q]];
      }
      if (p == kNone) {
        m.path.pop_back();
        continue;
      }
      use(k, p);
      m.via[p] = u;
      if (k == freeLayer) {
        flipPath(m, p);
        ++flipped;
        break;
      }
      m.path.push_back(m.owner[p]);
    }
  }
  reopen(m);
  return flipped;
}

}  // namespace

Matcher makeMatcher(const std::vector<Point>& from, KdTree tree) {
  Matcher m;
  m.from = &from;
  m.tree = std::move(tree);
  m.partner.assign(from.size(), kNone);
  m.owner.assign(m.tree.size, kNone);
  m.via.assign(m.tree.size, kNone);
  m.entered.assign(from.size(), 0);
  m.layer.assign(from.size(), 0);
  m.childrenBegin.assign(from.size(), 0);
  m.childrenEnd.assign(from.size(), 0);
  m.cursor.assign(from.size(), 0);
  m.layerPosition.assign(m.tree.size, 0);
  // The most constrained points, those with the nearest farthest partner,
  // are searched from first, while their few partners are still free.
  m.reach.resize(from.size());
  for (Index u = 0; u < from.size(); ++u) m.reach[u] = farthest(m.tree, from[u], 0).squared;
  m.order.resize(from.size());
  for (Index u = 0; u < from.size(); ++u) m.order[u] = u;
  std::sort(m.order.begin(), m.order.end(), [&](Index a, Index b) { return m.reach[a] < m.reach[b]; });
  return m;
}

void pair(Matcher& m, Index u, Index p) {
  m.partner[u] = p;
  m.owner[p] = u;
  setFree(m.tree, p, false);
}

void unpair(Matcher& m, Index u) {
  const Index p = m.partner[u];
  m.partner[u] = kNone;
  m.owner[p] = kNone;
  setFree(m.tree, p, true);
}

void reopen(Matcher& m) {
  for (const Index u : m.reached) m.entered[u] = 0;
  for (const Index p : m.taken) setAvailable(m.tree, p, true);
  m.reached.clear();
  m.taken.clear();
}

std::size_t augmentAll(Matcher& m, std::uint64_t t) {
  // Short paths first, each found cheaply in depth; a search that runs long
  // is undone and left to the phases, which serve many free points with one
  // exploration.
  for (const Index u : m.order) {
    if (m.partner[u] != kNone) continue;
    searchDepthFirst(m, u, t, kDepthFirstBudget);
    reopen(m);
  }

  const auto countUnpaired = [&] {
    std::size_t count = 0;
    for (const Index p : m.partner) count += p == kNone ? 1 : 0;
    return count;
  };
  std::size_t unpaired = countUnpaired();
  while (unpaired > kFewUnpaired && phase(m, t) > 0) unpaired = countUnpaired();
  if (unpaired > kFewUnpaired) return unpaired;
  // With few points left, a best-first search each, which stops at its first
  // path, costs less than a phase, which explores every layer.  A search that
  // fails proves that its point has no path now nor later at this threshold,
  // so its marks stay, and later searches stop at them.
  unpaired = 0;
  for (const Index u : m.order) {
    if (m.partner[u] != kNone) continue;
    const std::size_t reachedBefore = m.reached.size(), takenBefore = m.taken.size();
    if (searchBestFirst(m, u, t))
      reopenSince(m, reachedBefore, takenBefore);
    else
      ++unpaired;
  }
  assert(unpaired > 0 || m.reached.empty());
  return unpaired;
}

std::uint64_t hallBound(const Matcher& m, std::size_t failures) {
  assert(failures > 0);
  // The `failures`-th largest of a stream of values (or 0, with fewer),
  // keeping the largest so far with the smallest on top: only a value that
  // beats the top can change it, which prunes most queries.
  using Largest = std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>>;
  const auto need = [&](const Largest& largest) {
    return largest.size() < failures ? 0 : largest.top() + 1;
  };
  const auto add = [&](Largest& largest, const Farthest& f) {
    if (f.position == kNone) return;
    largest.push(f.squared);
    if (largest.size() > failures) largest.pop();
  };
  const auto result = [&](const Largest& largest) {
    return largest.size() < failures ? 0 : largest.top();
  };
  // Each of `failures` points of S needs its own partner outside, so at
  // least that many points of S reach that far outside ...
  Largest fromInside;
  for (const Index u : m.reached) add(fromInside, farthest(m.tree, (*m.from)[u], need(fromInside)));
  // ... and, the partners being distinct, at least that many points outside
  // reach that far into S.
  std::vector<Point> inside;
  inside.reserve(m.reached.size());
  for (const Index u : m.reached) inside.push_back((*m.from)[u]);
  const KdTree insideTree = buildKdTree(inside);
  Largest fromOutside;
  for (Index p = 0; p < m.tree.size; ++p)
    if (m.tree.available[p])
      add(fromOutside, farthest(insideTree, {m.tree.x[p], m.tree.y[p]}, need(fromOutside)));
  return std::min(result(fromInside), result(fromOutside));
}

std::uint64_t smallestPair(const Matcher& m) {
  std::uint64_t smallest = kInfinity;
  for (Index u = 0; u < m.partner.size(); ++u)
    smallest = std::min(smallest, squaredTo(m.tree, (*m.from)[u], m.partner[u]));
  return smallest;
}

void raiseTo(Matcher& m, std::uint64_t t) {
  if (t > m.threshold) {
    for (Index u = 0; u < m.partner.size(); ++u)
      if (m.partner[u] != kNone && squaredTo(m.tree, (*m.from)[u], m.partner[u]) < t) unpair(m, u);
  }
  m.threshold = t;
}

ProbeResult probe(Matcher& m, std::uint64_t t) {
  raiseTo(m, t);
  const std::size_t failures = augmentAll(m, t);
  if (failures == 0) return {true, 0, 0};
  const std::uint64_t bound = hallBound(m, failures);
  reopen(m);
  return {false, bound, failures};
}

}  // namespace bottleneck_pairing
