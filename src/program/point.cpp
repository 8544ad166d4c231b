/*
 * Reads a Point by chaining two extractions on one stream.
 */
#include "point.hpp"

namespace bottleneck_pairing {

std::istream& operator>>(std::istream& in, Point& point) {
  return in >> point.x >> point.y;
}

}  // namespace bottleneck_pairing
