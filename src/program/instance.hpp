// One instance of the problem: the two point sets, left and right, each in
// index order.
#pragma once

#include <vector>

#include "bottleneck_pairing/point.hpp"

namespace bottleneck_pairing {

struct Instance {
  std::vector<Point> left;
  std::vector<Point> right;
};

}  // namespace bottleneck_pairing
