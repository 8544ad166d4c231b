#include "output.hpp"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace bottleneck_pairing {

std::string formatAnswer(std::int64_t squared) {
  assert(squared >= 0);
  const long double root = std::sqrt(static_cast<long double>(squared));
  // The C library's formatting is the classic locale's unless the program
  // calls setlocale, which it never does.
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%.9Lf\n", root);
  assert(length > 0 && static_cast<std::size_t>(length) < sizeof text);
  return {text, static_cast<std::size_t>(length)};
}

}  // namespace bottleneck_pairing
