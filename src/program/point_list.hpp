// Reading a list of points, one a line, as a spreadsheet or another program
// writes them: "x y" or "x,y", blank lines and lines that start with '#'
// ignored, any number of points.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bottleneck_pairing/point.hpp"

namespace bottleneck_pairing {

// The points of the text, in order.  A line holds two decimal integers
// (an optional '+' or '-' and digits, within the signed 64-bit range)
// separated by blanks, by one comma, or both; blanks may surround them and
// a line may end in "\r\n".  A line that is empty or blank, or whose first
// other character is '#', holds no point.  Throws InputError with "line N:
// what" for the first line that is neither, and for a text without points.
std::vector<Point> readPointList(std::string_view text);

// The points of the file at `path`, whose name starts every message:
// "posts.csv: line 7: ...".  Throws InputError, also when the file cannot be
// read.
std::vector<Point> readPointFile(const std::string& path);

}  // namespace bottleneck_pairing
