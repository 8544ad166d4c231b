#include "matcher.hpp"

#include <algorithm>
#include <cassert>

namespace bottleneck_pairing {

Matcher makeMatcher(const std::vector<Point>& from, KdTree tree) {
  Matcher m;
  m.from = &from;
  m.tree = std::move(tree);
  m.partner.assign(from.size(), kNone);
  m.owner.assign(m.tree.size, kNone);
  m.entered.assign(from.size(), 0);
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

namespace {

void enter(Matcher& m, Index u) {
  assert(!m.entered[u]);
  m.entered[u] = 1;
  m.reached.push_back(u);
}

void take(Matcher& m, Index p) {
  setAvailable(m.tree, p, false);
  m.taken.push_back(p);
}

}  // namespace

void reopen(Matcher& m) {
  for (const Index u : m.reached) m.entered[u] = 0;
  for (const Index p : m.taken) setAvailable(m.tree, p, true);
  m.reached.clear();
  m.taken.clear();
}

// The path lives on an explicit stack, so its length costs no native stack.
bool augment(Matcher& m, Index root, std::uint64_t t) {
  assert(m.partner[root] == kNone);
  const std::vector<Point>& from = *m.from;
  m.path.clear();
  enter(m, root);
  m.path.push_back({root, kNone});
  while (!m.path.empty()) {
    const Index u = m.path.back().left;
    Index p = findFar(m.tree, from[u], t, true);
    if (p == kNone) p = findFar(m.tree, from[u], t, false);
    if (p == kNone) {
      m.path.pop_back();
      continue;
    }
    take(m, p);
    m.path.back().right = p;
    const Index next = m.owner[p];
    if (next == kNone) {
      for (const auto& step : m.path) {
        if (m.partner[step.left] != kNone) m.owner[m.partner[step.left]] = kNone;
        m.partner[step.left] = kNone;
      }
      for (const auto& step : m.path) pair(m, step.left, step.right);
      return true;
    }
    enter(m, next);
    m.path.push_back({next, kNone});
  }
  return false;
}

std::uint64_t hallBound(const Matcher& m, std::uint64_t floor) {
  std::uint64_t bound = floor;
  for (const Index u : m.reached) {
    const Farthest f = farthest(m.tree, (*m.from)[u], bound);
    if (f.position != kNone) bound = f.squared;
  }
  return bound;
}

std::uint64_t smallestPair(const Matcher& m) {
  std::uint64_t smallest = kInfinity;
  for (Index u = 0; u < m.partner.size(); ++u)
    smallest = std::min(smallest, squaredTo(m.tree, (*m.from)[u], m.partner[u]));
  return smallest;
}

void raiseTo(Matcher& m, std::uint64_t t) {
  if (t <= m.threshold) {
    m.threshold = t;
    return;
  }
  for (Index u = 0; u < m.partner.size(); ++u)
    if (m.partner[u] != kNone && squaredTo(m.tree, (*m.from)[u], m.partner[u]) < t) unpair(m, u);
  m.threshold = t;
}

ProbeResult probe(Matcher& m, std::uint64_t t, std::uint64_t floor) {
  raiseTo(m, t);
  for (Index u = 0; u < m.partner.size(); ++u) {
    if (m.partner[u] != kNone) continue;
    const bool found = augment(m, u, t);
    if (!found) {
      const std::uint64_t bound = hallBound(m, floor);
      reopen(m);
      return {false, bound};
    }
    reopen(m);
  }
  return {true, 0};
}

}  // namespace bottleneck_pairing
