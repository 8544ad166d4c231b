// Fuzz target: arbitrary bytes as a point list.
//
// readPointList must either return the points or throw one InputError, and
// must agree with an independent reading of the same rules: a line, split at
// '\n', is skipped when it holds only blanks (space, tab, \v, \f, \r) or its
// first other character is '#'; otherwise, blanks dropped, it must be a
// field, an optional comma and a field, each [+-]?[0-9]+ within 64 bits.
// The error must name the first line where that reading fails, on one
// printable line.  Points read are printed back, with either separator, and
// read the same.
// Cost per input: linear in its length.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/point_list.hpp"
#include "program/reader.hpp"
#include "text_fault.hpp"

namespace {

using bottleneck_pairing::InputError;
using bottleneck_pairing::Point;
using bottleneck_pairing::readPointList;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// [+-]?[0-9]+ within the signed 64-bit range, by 128-bit arithmetic on at
// most 19 significant digits.
std::optional<std::int64_t> integer(std::string_view field) {
  bool negative = false;
  if (!field.empty() && (field[0] == '+' || field[0] == '-')) {
    negative = field[0] == '-';
    field.remove_prefix(1);
  }
  if (field.empty()) return std::nullopt;
  for (const char c : field)
    if (c < '0' || c > '9') return std::nullopt;
  while (field.size() > 1 && field[0] == '0') field.remove_prefix(1);
  if (field.size() > 19) return std::nullopt;
  __int128 value = 0;
  for (const char c : field) value = value * 10 + (c - '0');
  if (negative) value = -value;
  if (value < INT64_MIN || value > INT64_MAX) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

// A line's items: fields and commas, blanks dropped.
std::vector<std::string_view> items(std::string_view line) {
  std::vector<std::string_view> found;
  std::size_t i = 0;
  while (i < line.size()) {
    if (blank(line[i])) {
      ++i;
    } else if (line[i] == ',') {
      found.push_back(line.substr(i++, 1));
    } else {
      const std::size_t start = i;
      while (i < line.size() && !blank(line[i]) && line[i] != ',') ++i;
      found.push_back(line.substr(start, i - start));
    }
  }
  return found;
}

struct Expected {
  std::vector<Point> points;
  std::size_t badLine = 0;  // the first line that is wrong, or 0
};

Expected expect(std::string_view text) {
  Expected expected;
  std::size_t line = 0;
  for (std::size_t start = 0; start <= text.size() && expected.badLine == 0;) {
    ++line;
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::vector<std::string_view> found = items(text.substr(start, end - start));
    start = end + 1;
    if (end == text.size() && found.empty()) break;
    if (found.empty() || found[0][0] == '#') continue;
    std::vector<std::string_view> fields;
    bool shape = found.size() == 2 || (found.size() == 3 && found[1] == ",");
    if (shape) fields = {found.front(), found.back()};
    const auto x = shape ? integer(fields[0]) : std::nullopt;
    const auto y = shape ? integer(fields[1]) : std::nullopt;
    if (!x || !y)
      expected.badLine = line;
    else
      expected.points.push_back({*x, *y});
  }
  return expected;
}

std::string textOf(const std::vector<Point>& points, const char* separator) {
  std::string text;
  for (const Point& p : points)
    text += std::to_string(p.x) + separator + std::to_string(p.y) + "\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Expected expected = expect(text);
  std::vector<Point> points;
  try {
    points = readPointList(text);
  } catch (const InputError& error) {
    const std::string message = error.what();
    for (const char c : message)
      if (c < ' ' || c > '~') fault(text, "the message is not one printable line: " + message);
    const std::string start =
        expected.badLine != 0 ? "line " + std::to_string(expected.badLine) + ": " : "no points";
    if (expected.badLine == 0 && !expected.points.empty())
      fault(text, "refused a valid list: " + message);
    if (message.rfind(start, 0) != 0)
      fault(text, "the message \"" + message + "\" should start with \"" + start + "\"");
    return 0;
  }
  if (expected.badLine != 0)
    fault(text, "accepted a list whose line " + std::to_string(expected.badLine) + " is wrong");
  if (points != expected.points) fault(text, "read other points");
  for (const char* separator : {" ", ",", " , "})
    if (readPointList(textOf(points, separator)) != points)
      fault(text, std::string("the points printed back with '") + separator + "' read differently");
  return 0;
}
