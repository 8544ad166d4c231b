// Reading back what the SVG writer drew: the shapes inside one of its
// groups, by their attributes.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

struct SvgPosition {
  double x = 0;
  double y = 0;
};

struct SvgSegment {
  SvgPosition from;
  SvgPosition to;
};

// The text inside <g id="id" ...> ... </g>, or "" when there is no such group.
inline std::string svgGroup(const std::string& svg, const std::string& id) {
  const std::size_t start = svg.find("<g id=\"" + id + "\"");
  if (start == std::string::npos) return "";
  const std::size_t end = svg.find("</g>", start);
  return svg.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The number after each occurrence of name="..." in text.
inline std::vector<double> svgAttributes(const std::string& text, const std::string& name) {
  std::vector<double> values;
  const std::string key = " " + name + "=\"";
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
    values.push_back(std::strtod(text.c_str() + at + key.size(), nullptr));
  return values;
}

// The centres of the circles in text.
inline std::vector<SvgPosition> svgCircles(const std::string& text) {
  const std::vector<double> x = svgAttributes(text, "cx");
  const std::vector<double> y = svgAttributes(text, "cy");
  std::vector<SvgPosition> centres;
  for (std::size_t k = 0; k < x.size() && k < y.size(); ++k) centres.push_back({x[k], y[k]});
  return centres;
}

// The segments "Mx yLx y" of the paths in text.
inline std::vector<SvgSegment> svgSegments(const std::string& text) {
  std::vector<SvgSegment> found;
  for (std::size_t at = text.find('M'); at != std::string::npos; at = text.find('M', at + 1)) {
    const char* cursor = text.c_str() + at + 1;
    char* end = nullptr;
    SvgSegment segment;
    segment.from.x = std::strtod(cursor, &end);
    segment.from.y = std::strtod(end, &end);
    if (*end != 'L') continue;
    segment.to.x = std::strtod(end + 1, &end);
    segment.to.y = std::strtod(end, &end);
    found.push_back(segment);
  }
  return found;
}
