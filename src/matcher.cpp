#include "matcher.hpp"

#include <algorithm>
#include <cassert>
#include <functional>
#include <queue>

namespace bottleneck_pairing {
namespace {

// Steps a depth-first search may take before it leaves its root to the
// phases; most augmenting paths are far shorter.
constexpr std::size_t kDepthFirstBudget = 48;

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

// Marks u as waiting: its tree is stuck at u until some tree point far from
// it is opened again.
void wait(Matcher& m, Index u) { setAvailable(m.fromTree, m.fromPosition[u], true); }

// Phases from every free point at once.  Each free point roots an
// alternating tree; the trees grow round-robin, each entered point taking one
// far point per turn, so that no tree swallows the others' partners.  A tree
// stops when it takes a free point; the trees are disjoint, so all those paths
// are flipped at the end of the phase.  The trees that got stuck keep their
// marks: only their points far from a point that a flipped tree gives back
// can move again, and a tree over the from-set finds exactly those.  Returns
// when a phase flips nothing; the stuck trees then have no edge at t
// leaving them.
void runPhases(Matcher& m, std::uint64_t t) {
  assert(m.reached.empty() && m.taken.empty());
  std::deque<Index>& turns = m.turns;
  turns.clear();
  for (const Index u : m.order) {
    if (m.partner[u] != kNone) continue;
    enter(m, u);
    m.root[u] = u;
    turns.push_back(u);
  }
  for (;;) {
    std::vector<Index> freeEnds;
    while (!turns.empty()) {
      const Index u = turns.front();
      turns.pop_front();
      if (m.done[m.root[u]]) continue;
      const Index p = farPartner(m, u, t);
      if (p == kNone) {
        wait(m, u);
        continue;
      }
      take(m, p);
      m.via[p] = u;
      const Index next = m.owner[p];
      if (next == kNone) {
        m.done[m.root[u]] = 1;
        freeEnds.push_back(p);
        continue;
      }
      enter(m, next);
      m.root[next] = m.root[u];
      turns.push_back(next);
      turns.push_back(u);
    }
    if (freeEnds.empty()) return;
    for (const Index end : freeEnds) flipPath(m, end);
    // Open the flipped trees again; the stuck ones stay as they are.
    std::vector<Index> opened;
    std::size_t kept = 0;
    for (const Index p : m.taken) {
      if (m.done[m.root[m.via[p]]]) {
        setAvailable(m.tree, p, true);
        opened.push_back(p);
      } else {
        m.taken[kept++] = p;
      }
    }
    m.taken.resize(kept);
    kept = 0;
    for (const Index u : m.reached) {
      if (m.done[m.root[u]]) {
        m.entered[u] = 0;
        setAvailable(m.fromTree, m.fromPosition[u], false);
      } else {
        m.reached[kept++] = u;
      }
    }
    m.reached.resize(kept);
    for (const Index end : freeEnds) m.done[m.root[m.via[end]]] = 0;
    // Waiting points far from a point given back move again.
    for (const Index p : opened) {
      m.found.clear();
      collectFar(m.fromTree, Point{m.tree.x[p], m.tree.y[p]}, t, m.found);
      for (const Index q : m.found) {
        setAvailable(m.fromTree, q, false);
        turns.push_back(m.fromTree.id[q]);
      }
    }
  }
}

}  // namespace

Matcher makeMatcher(const std::vector<Point>& from, KdTree tree, KdTree fromTree) {
  Matcher m;
  m.from = &from;
  m.tree = std::move(tree);
  m.fromTree = std::move(fromTree);
  makeAllUnavailable(m.fromTree);
  m.fromPosition.resize(from.size());
  for (Index p = 0; p < m.fromTree.size; ++p) m.fromPosition[m.fromTree.id[p]] = p;
  m.partner.assign(from.size(), kNone);
  m.owner.assign(m.tree.size, kNone);
  m.via.assign(m.tree.size, kNone);
  m.entered.assign(from.size(), 0);
  m.done.assign(from.size(), 0);
  m.root.assign(from.size(), kNone);
  // The most constrained points, those with the nearest farthest partner,
  // are searched from first, while their few partners are still free.
  std::vector<std::uint64_t> reach(from.size());
  for (Index u = 0; u < from.size(); ++u) reach[u] = farthest(m.tree, from[u], 0).squared;
  m.order.resize(from.size());
  for (Index u = 0; u < from.size(); ++u) m.order[u] = u;
  std::sort(m.order.begin(), m.order.end(), [&](Index a, Index b) { return reach[a] < reach[b]; });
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
  for (const Index u : m.reached) {
    m.entered[u] = 0;
    setAvailable(m.fromTree, m.fromPosition[u], false);
  }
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
  runPhases(m, t);
  std::size_t unpaired = 0;
  for (const Index p : m.partner) unpaired += p == kNone ? 1 : 0;
  assert(unpaired > 0 || m.reached.empty());
  return unpaired;
}

std::uint64_t hallBound(const Matcher& m, std::size_t failures, std::uint64_t floor) {
  assert(failures > 0);
  // The `failures` largest values so far, smallest on top: only a point that
  // beats the top can change the answer, which prunes most queries.
  std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> largest;
  for (const Index u : m.reached) {
    const std::uint64_t need = largest.size() < failures ? floor : largest.top() + 1;
    const Farthest f = farthest(m.tree, (*m.from)[u], need);
    if (f.position == kNone) continue;
    largest.push(f.squared);
    if (largest.size() > failures) largest.pop();
  }
  return largest.size() < failures ? floor : largest.top();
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

ProbeResult probe(Matcher& m, std::uint64_t t, std::uint64_t floor) {
  raiseTo(m, t);
  const std::size_t failures = augmentAll(m, t);
  if (failures == 0) return {true, 0, 0};
  const std::uint64_t bound = hallBound(m, failures, floor);
  reopen(m);
  return {false, bound, failures};
}

}  // namespace bottleneck_pairing
