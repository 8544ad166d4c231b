// bottleneck-pairing: pair every point of one set with its own point of
// another so that the shortest pair distance is as long as possible.
//
// The library does no input or output.  All answers are exact squared
// distances; take the square root only to show one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <vector>

#include "bottleneck_pairing/point.hpp"

namespace bottleneck_pairing {

// An optimal pairing: no one-to-one pairing has a larger smallest pair.
struct Pairing {
  // The smallest squared distance among the pairs, as large as possible.
  std::int64_t squared = 0;
  // partner[i] is the index of the right point paired with left point i;
  // together they are a permutation of 0 .. n-1.
  std::vector<std::size_t> partner;
};

// A proof that no pairing beats the answer: |left| + |right| == n + 1, both
// ascending, and every pair of a listed left point with a listed right point
// is at squared distance <= the answer.  Any pairing gives some listed left
// point a listed right partner, since only n - |right| = |left| - 1 right
// points are not listed.
struct Certificate {
  std::vector<std::size_t> left;
  std::vector<std::size_t> right;
};

// Thrown by solve and certify for an instance they cannot take: the two sets
// differ in size or are empty, or some left and right point are so far apart
// that their squared distance exceeds 2^63 - 1.  what() says which.
class InvalidInstance : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The points come as spans, so that points in any contiguous memory (a
// vector, an array, a mapped file, another language's array) are read where
// they are; a std::vector<Point> converts to one implicitly.

// The optimal pairing of left with right.  Throws InvalidInstance, and
// std::bad_alloc when memory runs out.  Time about O(n log^2 n) on typical
// inputs; memory O(n).
Pairing solve(std::span<const Point> left, std::span<const Point> right);

// The certificate of an optimal pairing that solve returned for the same
// points.  Throws InvalidInstance for an invalid instance, and
// std::invalid_argument when pairing is not an optimal pairing of them.
Certificate certify(std::span<const Point> left, std::span<const Point> right,
                    const Pairing& pairing);

// The same for points written out in braces, solve({{0, 0}}, {{1, 0}}): a
// span cannot be made from a braced list.
inline Pairing solve(std::initializer_list<Point> left, std::initializer_list<Point> right) {
  return solve(std::span<const Point>(left), std::span<const Point>(right));
}
inline Certificate certify(std::initializer_list<Point> left, std::initializer_list<Point> right,
                           const Pairing& pairing) {
  return certify(std::span<const Point>(left), std::span<const Point>(right), pairing);
}

}  // namespace bottleneck_pairing
