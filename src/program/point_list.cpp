/*
 * Turns text into points one line at a time. readPointFile loads the whole file into memory and
 * passes it to readPointList, which cuts it at line feeds; readLine splits each piece into two
 * fields, and coordinate converts them. The first bad line ends the reading with an InputError
 * that carries its number, and readPointFile puts the file name in front.
 */
#include "point_list.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "printable.hpp"
#include "reader.hpp"

namespace bottleneck_pairing {
namespace {

// Characters of a bad coordinate quoted in an error message.
constexpr std::size_t kPreviewLength = 24;

// '\r' counts as a blank, so the end of a "\r\n" line needs no other handling.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::string lineText(std::size_t line) { return "line " + std::to_string(line) + ": "; }

// One coordinate, [+-]?[0-9]+ within the signed 64-bit range.
std::int64_t coordinate(std::string_view text, const char* name, std::size_t line) {
  // Only this copy loses its '+'; the message quotes text as written. "+-5" keeps its '+', so
  // from_chars refuses it instead of reading -5.
  std::string_view digits = text;
  // from_chars takes a '-' but no '+'.
  if (digits.starts_with('+') && digits.size() > 1 && digits[1] != '-') digits.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Both tests are needed: "12a" converts to 12 without an error, but end stops at the 'a'.
  if (error == std::errc() && end == digits.data() + digits.size()) return value;
  std::string message = lineText(line) + name;
  message += error == std::errc::result_out_of_range ? " is outside the signed 64-bit range: \""
                                                     : " is not a decimal integer: \"";
  message += printable(text, kPreviewLength);
  message += '"';
  throw InputError(message);
}

// The point of one line, without its line feed; false for a line without
// one.
bool readLine(std::string_view text, std::size_t line, Point& point) {
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < text.size() && isBlank(text[i])) ++i;
  };
  skipBlanks();
  // '#' starts a comment only here: in "1 2 #x" the "#x" is a third field and is refused.
  if (i == text.size() || text[i] == '#') return false;
  // Fields are split at blanks and at commas; a comma needs a field on
  // each side of it.
  std::string_view fields[2];
  std::size_t count = 0;
  bool afterComma = false;
  for (;;) {
    skipBlanks();
    if (i == text.size()) break;
    if (text[i] == ',') {
      if (count == 0 || afterComma)
        throw InputError(lineText(line) + "a coordinate is missing before ','");
      afterComma = true;
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && !isBlank(text[i]) && text[i] != ',') ++i;
    // Checked before the store below, which keeps count within the two elements of fields. In
    // "1,2,3" the second comma passes and the 3 is refused here.
    if (count == 2) {
      throw InputError(lineText(line) + "expected two coordinates, \"x y\" or \"x,y\", but \"" +
                       printable(text.substr(start, i - start), kPreviewLength) +
                       "\" follows them");
    }
    fields[count++] = text.substr(start, i - start);
    afterComma = false;
  }
  if (afterComma) throw InputError(lineText(line) + "a coordinate is missing after ','");
  if (count < 2)
    throw InputError(lineText(line) + "expected two coordinates, \"x y\" or \"x,y\", found one");
  point = {coordinate(fields[0], "x", line), coordinate(fields[1], "y", line)};
  return true;
}

}  // namespace

std::vector<Point> readPointList(std::string_view text) {
  std::vector<Point> points;
  std::size_t line = 1;
  while (!text.empty()) {
    // Without a line feed find gives npos, and min makes that the rest of the text.
    const std::size_t end = std::min(text.find('\n'), text.size());
    Point point;
    if (readLine(text.substr(0, end), line, point)) points.push_back(point);
    // Skips the line feed too; the cap covers a last line that has none.
    text.remove_prefix(std::min(end + 1, text.size()));
    ++line;
  }
  if (points.empty()) throw InputError("no points: every line is blank or a comment");
  return points;
}

std::vector<Point> readPointFile(const std::string& path) {
  const std::string name = printable(path, 200) + ": ";
  const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw InputError(name + "cannot open: " + std::strerror(errno));
  std::string text;
  char block[1 << 16];
  for (;;) {
    const std::size_t got = std::fread(block, 1, sizeof block, file.get());
    text.append(block, got);
    // A short block means the end or an error, which ferror tells apart below.
    if (got < sizeof block) break;
  }
  if (std::ferror(file.get())) throw InputError(name + "cannot read: " + std::strerror(errno));
  try {
    return readPointList(text);
  } catch (const InputError& error) {
    throw InputError(name + error.what());
  }
}

}  // namespace bottleneck_pairing
