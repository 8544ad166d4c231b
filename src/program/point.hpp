// Reading a Point from a text stream.
#pragma once

#include <istream>

#include "bottleneck_pairing/point.hpp"

namespace bottleneck_pairing {

// Extracts x, then y, with the stream's formatted extraction of a signed
// 64-bit integer.  Once one extraction fails the stream stays failed and the
// remaining field keeps its value, as with any formatted extraction.
std::istream& operator>>(std::istream& in, Point& point);

}  // namespace bottleneck_pairing
