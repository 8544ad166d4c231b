// Whether every squared distance between the two sets fits in a signed 64-bit
// integer, so that the solvers can compare squared distances exactly without
// wrap-around.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bottleneck_pairing/point.hpp"

namespace bottleneck_pairing {

// The smallest axis-parallel box that holds every point of both sets.
struct Box {
  std::int64_t minX, maxX, minY, maxY;
};

// Precondition: left is not empty.  O(n).
Box boundingBox(std::span<const Point> left, std::span<const Point> right);

struct PointPair {
  std::size_t left = 0;
  std::size_t right = 0;
};

// A pair (point of left, point of right) whose squared distance exceeds
// 2^63 - 1, or nothing when every pair fits.  Exact: it answers nothing
// precisely when all n*n squared distances are representable.
//
// Idea: a bounding box whose diagonal fits settles almost every instance in
// one pass.  Otherwise the farthest pair is a vertex of the Minkowski sum of
// hull(left) and hull(-right), found by merging the two hulls' edges by angle.
// Before each hull, every point strictly inside the hull of the set's extremes
// along eight directions is discarded (Akl-Toussaint), and only the rest is
// sorted.  Coordinates are read in place, shifted to the box's corner, in
// 64 bits; only products are widened to 128.
// Time O(n) on the common path, O(n) plus O(h log h) for the h points that
// survive the discard otherwise.  Memory: nothing per point on the common
// path, otherwise at most 16 bytes per point of one set (32-bit indices of
// the survivors, of the hull being built and of the other set's hull),
// beside the input.
std::optional<PointPair> pairBeyondRange(std::span<const Point> left,
                                         std::span<const Point> right);

}  // namespace bottleneck_pairing

namespace bottleneck_pairing {

// Throws InvalidInstance unless left and right are non-empty and every squared distance between
// them fits in a signed 64-bit integer.
void checkInstance(std::span<const Point> left, std::span<const Point> right);

}  // namespace bottleneck_pairing
