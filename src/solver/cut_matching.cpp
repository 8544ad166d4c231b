#include "cut_matching.hpp"

#include <algorithm>
#include <cassert>

namespace bottleneck_pairing {
namespace {

// The augmenting searches of one test may step along this many times as
// many edges as the test has; past that the answer is given up, not
// guessed, since a wrong "no" would move the binary search to a value
// below the true one.
constexpr std::size_t kSearchSteps = 64;

// Renumbers ids 0, 1, ... in increasing order; returns how many there are.
std::size_t compress(std::vector<Index>& ids) {
  std::vector<Index> distinct = ids;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  for (Index& id : ids)
    id = static_cast<Index>(std::lower_bound(distinct.begin(), distinct.end(), id) - distinct.begin());
  return distinct.size();
}

// Maximum matchings of prefixes of one edge list, over sides of aCount and
// bCount vertices.
class PrefixMatching {
 public:
  PrefixMatching(const std::vector<Index>& a, const std::vector<Index>& b, std::size_t aCount, std::size_t bCount)
      : a_(a), b_(b), start_(aCount + 1), matchA_(aCount), matchB_(bCount), via_(bCount), seen_(bCount) {}

  enum class Answer { yes, no, tooCostly };
  // Whether the first `count` edges hold a matching of k edges, unless the
  // augmenting searches would step along more than kSearchSteps times as
  // many edges: Kuhn's method costs O(k E) at worst.
  Answer holds(std::size_t count, std::size_t k) {
    // The prefix's edges by their side-a end.
    std::fill(start_.begin(), start_.end(), 0);
    for (std::size_t e = 0; e < count; ++e) ++start_[a_[e] + 1];
    for (std::size_t v = 1; v < start_.size(); ++v) start_[v] += start_[v - 1];
    adjacent_.resize(count);
    std::vector<std::size_t> next(start_.begin(), start_.end() - 1);
    for (std::size_t e = 0; e < count; ++e) adjacent_[next[a_[e]]++] = b_[e];
    std::fill(matchA_.begin(), matchA_.end(), kNone);
    std::fill(matchB_.begin(), matchB_.end(), kNone);
    std::size_t matched = 0;
    for (Index v = 0; v < matchA_.size() && matched < k; ++v)
      for (std::size_t e = start_[v]; e < start_[v + 1]; ++e)
        if (matchB_[adjacent_[e]] == kNone) {
          matchA_[v] = adjacent_[e];
          matchB_[adjacent_[e]] = v;
          ++matched;
          break;
        }
    steps_ = kSearchSteps * count;
    for (Index v = 0; v < matchA_.size() && matched < k; ++v) {
      if (matchA_[v] != kNone) continue;
      if (augment(v)) ++matched;
      if (steps_ == 0) return Answer::tooCostly;
    }
    return matched >= k ? Answer::yes : Answer::no;
  }

 private:
  // A depth-first search for an augmenting path from the unmatched root,
  // each side-b vertex entered once; flips the path when it finds one.
  bool augment(Index root) {
    ++stamp_;
    stack_.assign(1, {root, start_[root]});
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (frame.edge == start_[frame.a + 1]) {
        stack_.pop_back();
        continue;
      }
      if (steps_ == 0) return false;
      --steps_;
      const Index b = adjacent_[frame.edge++];
      if (seen_[b] == stamp_) continue;
      seen_[b] = stamp_;
      via_[b] = frame.a;
      if (matchB_[b] == kNone) {
        // Back along the path: each side-a vertex takes the vertex that led
        // on from it, and gives up the one it held to the vertex before.
        for (Index end = b; end != kNone;) {
          const Index v = via_[end];
          const Index held = matchA_[v];
          matchA_[v] = end;
          matchB_[end] = v;
          end = v == root ? kNone : held;
        }
        return true;
      }
      stack_.push_back({matchB_[b], start_[matchB_[b]]});
    }
    return false;
  }

  struct Frame {
    Index a;
    std::size_t edge;
  };
  const std::vector<Index>& a_;
  const std::vector<Index>& b_;
  std::vector<std::size_t> start_;
  std::vector<Index> adjacent_;
  std::vector<Index> matchA_, matchB_, via_;
  std::vector<std::uint32_t> seen_;
  std::uint32_t stamp_ = 0;
  std::size_t steps_ = 0;  // edges the searches may still step along
  std::vector<Frame> stack_;
};

}  // namespace

std::optional<std::uint64_t> largestMatchingValue(std::vector<ValuedEdge> edges, std::size_t k) {
  assert(k >= 1);
  if (edges.size() < k) return std::nullopt;
  std::sort(edges.begin(), edges.end(), [](const ValuedEdge& x, const ValuedEdge& y) { return x.value > y.value; });
  std::vector<Index> a(edges.size()), b(edges.size());
  for (std::size_t e = 0; e < edges.size(); ++e) {
    a[e] = edges[e].a;
    b[e] = edges[e].b;
  }
  const std::size_t aCount = compress(a), bCount = compress(b);
  PrefixMatching matching(a, b, aCount, bCount);
  using Answer = PrefixMatching::Answer;
  if (matching.holds(edges.size(), k) != Answer::yes) return std::nullopt;
  // The fewest leading edges that hold k matched ones: more than lo, at most hi.
  std::size_t lo = k - 1, hi = edges.size();
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const Answer answer = matching.holds(mid, k);
    if (answer == Answer::tooCostly) return std::nullopt;
    if (answer == Answer::yes)
      hi = mid;
    else
      lo = mid;
  }
  return edges[hi - 1].value;
}

}  // namespace bottleneck_pairing
