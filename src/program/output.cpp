/*
 * Builds the answer's text as strings in memory and leaves the printing to the caller. The value
 * goes through snprintf, while the index lists share one helper based on std::to_chars.
 */
#include "output.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace bottleneck_pairing {

namespace {

void appendIndex(std::string& text, std::size_t index) {
  // A 64-bit index has at most 20 digits, so 24 characters suffice. No terminator is written; end
  // marks where the digits stop.
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, index);
  assert(error == std::errc());
  text.append(digits, end);
}

}  // namespace

std::string formatAnswer(std::int64_t squared) {
  assert(squared >= 0);
  const long double root = std::sqrt(static_cast<long double>(squared));
  // The C library's formatting is the classic locale's unless the program
  // calls setlocale, which it never does.
  char text[64];
  // The largest root, about 3037000499.98, gives 21 characters with its line feed.
  const int length = std::snprintf(text, sizeof text, "%.9Lf\n", root);
  assert(length > 0 && static_cast<std::size_t>(length) < sizeof text);
  return {text, static_cast<std::size_t>(length)};
}

std::string formatPairs(const std::vector<std::size_t>& partner) {
  std::string text;
  text.reserve(partner.size() * 16);
  for (std::size_t i = 0; i < partner.size(); ++i) {
    // For example, partner {2, kUnpaired, 0} gives the lines "0 2" and "2 0".
    if (partner[i] == kUnpaired) continue;
    appendIndex(text, i);
    text += ' ';
    appendIndex(text, partner[i]);
    text += '\n';
  }
  return text;
}

std::string formatCertificate(const Certificate& certificate) {
  std::string text = "left:";
  for (const std::size_t i : certificate.left) {
    text += ' ';
    appendIndex(text, i);
  }
  text += "\nright:";
  for (const std::size_t j : certificate.right) {
    text += ' ';
    appendIndex(text, j);
  }
  text += '\n';
  return text;
}

}  // namespace bottleneck_pairing
