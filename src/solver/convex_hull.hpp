// The vertices of the convex hull of a point set, for queries that need the
// farthest point of a set from anywhere: it is always a hull vertex.
//
// Idea: Andrew's monotone chain on the points sorted by (x, y), dropping
// collinear points, with every orientation test in 128-bit integers (two
// points of one set may differ by more than 2^62 in a coordinate, and the
// cross product of two such differences needs 128 bits).
//
// Cost: O(k log k) for k points; memory O(k).
#pragma once

#include <vector>

#include "bottleneck_pairing/point.hpp"

namespace bottleneck_pairing {

// The hull's vertices in counter-clockwise order: one point when all points
// coincide, two when they are collinear.  Precondition: points not empty.
std::vector<Point> convexHull(std::vector<Point> points);

}  // namespace bottleneck_pairing
