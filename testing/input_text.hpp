// An instance in the program's input format: n on the first line, then one
// point "x y" per line, left points first.  For failure messages, for the
// program's input in tests, and for the benchmark's reading step.  Sets of
// different sizes, which that format cannot hold, come as two point lists,
// each after a comment line that names it.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "program/instance.hpp"

// Appends one point "x y" a line: a point list as the program reads one.
inline void appendPointList(std::string& text, const std::vector<bottleneck_pairing::Point>& points) {
  char buffer[24];
  const auto append = [&](std::int64_t value, char separator) {
    char* end = std::to_chars(buffer, buffer + sizeof buffer - 1, value).ptr;
    *end++ = separator;
    text.append(buffer, end);
  };
  for (const bottleneck_pairing::Point& p : points) {
    append(p.x, ' ');
    append(p.y, '\n');
  }
}

inline std::string inputText(const bottleneck_pairing::Instance& instance) {
  std::string text;
  // A point of the +-10^9 box takes 24 characters at most; wider ones
  // only make the text grow.
  text.reserve(24 * (instance.left.size() + instance.right.size() + 1));
  const bool equal = instance.left.size() == instance.right.size();
  if (equal) text += std::to_string(instance.left.size()) + "\n";
  for (const auto* set : {&instance.left, &instance.right}) {
    if (!equal) text += set == &instance.left ? "# left\n" : "# right\n";
    appendPointList(text, *set);
  }
  return text;
}
