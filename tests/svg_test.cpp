#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "bottleneck_pairing/bottleneck_pairing.hpp"
#include "input_text.hpp"
#include "instances.hpp"
#include "program/output.hpp"
#ifdef HAVE_ZLIB
#include "png_image.hpp"
#endif
#include "run_program.hpp"
#include "program/svg.hpp"
#include "svg_reading.hpp"
#include "temporary_directory.hpp"

namespace {

using bottleneck_pairing::Certificate;
using bottleneck_pairing::Pairing;
using bottleneck_pairing::Point;
using bottleneck_pairing::svgMaxMarks;
using bottleneck_pairing::svgMaxPairs;
using bottleneck_pairing::svgPicture;

// Where a point belongs: the points' bounding box scaled alike in x and y so
// that its longer side spans the plot square, centred in it, y axis up.
class Placement {
 public:
  Placement(const std::string& svg, const std::vector<Point>& left, const std::vector<Point>& right) {
    const std::string plot = svg.substr(svg.find("<rect id=\"plot\""));
    const double x = svgAttributes(plot, "x").at(0), y = svgAttributes(plot, "y").at(0);
    const double side = svgAttributes(plot, "width").at(0);
    centreX_ = x + side / 2;
    centreY_ = y + side / 2;
    long double minX = left[0].x, maxX = minX, minY = left[0].y, maxY = minY;
    for (const auto* set : {&left, &right}) {
      for (const Point& p : *set) {
        minX = std::min<long double>(minX, p.x);
        maxX = std::max<long double>(maxX, p.x);
        minY = std::min<long double>(minY, p.y);
        maxY = std::max<long double>(maxY, p.y);
      }
    }
    midX_ = (minX + maxX) / 2;
    midY_ = (minY + maxY) / 2;
    const long double span = std::max(maxX - minX, maxY - minY);
    scale_ = span > 0 ? side / span : 0;
  }

  // "" when drawn is within rounding of where p belongs.
  std::string fault(const SvgPosition& drawn, const Point& p) const {
    const long double x = centreX_ + (p.x - midX_) * scale_;
    const long double y = centreY_ - (p.y - midY_) * scale_;
    if (std::fabs(drawn.x - x) <= 0.06 && std::fabs(drawn.y - y) <= 0.06) return "";
    std::ostringstream text;
    text << "(" << p.x << ", " << p.y << ") drawn at (" << drawn.x << ", " << drawn.y << "), not at ("
         << static_cast<double>(x) << ", " << static_cast<double>(y) << ")";
    return text.str();
  }

 private:
  long double centreX_ = 0, centreY_ = 0, midX_ = 0, midY_ = 0, scale_ = 0;
};

struct Drawn {
  std::vector<SvgPosition> leftPoints, rightPoints, leftRings, rightRings;
  std::vector<SvgSegment> pairs, answerPairs;
};

Drawn readDrawing(const std::string& svg) {
  return {svgCircles(svgGroup(svg, "left-points")),      svgCircles(svgGroup(svg, "right-points")),
          svgCircles(svgGroup(svg, "left-certificate")), svgCircles(svgGroup(svg, "right-certificate")),
          svgSegments(svgGroup(svg, "pairs")),           svgSegments(svgGroup(svg, "answer-pairs"))};
}

// Up to n of every shape is drawn, each where its point belongs: the
// points in index order of left, the pairs split by whether they are at the
// answer, and the certificate's points ringed.
std::string drawingFault(const std::vector<Point>& left, const std::vector<Point>& right) {
  const Pairing pairing = bottleneck_pairing::solve(left, right);
  const Certificate certificate = bottleneck_pairing::certify(left, right, pairing);
  const std::string svg = svgPicture(left, right, pairing, certificate);
  if (svg.rfind("<?xml", 0) != 0 || svg.find("</svg>\n") != svg.size() - 7) return "not an SVG document";
  if (svg.find("nan") != std::string::npos || svg.find("inf") != std::string::npos)
    return "a coordinate is not finite";
  std::string answer = bottleneck_pairing::formatAnswer(pairing.squared);
  answer.pop_back();
  const std::string legend = svgGroup(svg, "legend");
  if (legend.find("n = " + std::to_string(left.size()) + ", answer " + answer) == std::string::npos)
    return "the legend lacks n and the answer";
  if (legend.find("Thinned") != std::string::npos) return "thinned, though everything fits";

  const Placement placement(svg, left, right);
  const Drawn drawn = readDrawing(svg);
  const std::size_t n = left.size();
  if (drawn.leftPoints.size() != n || drawn.rightPoints.size() != n) return "not every point drawn";
  std::vector<std::size_t> atAnswer, others;
  for (std::size_t i = 0; i < n; ++i) {
    (distance(left[i], right[pairing.partner[i]]) == pairing.squared ? atAnswer : others).push_back(i);
    for (const std::string& fault : {placement.fault(drawn.leftPoints[i], left[i]),
                                     placement.fault(drawn.rightPoints[i], right[pairing.partner[i]])})
      if (!fault.empty()) return "point " + std::to_string(i) + ": " + fault;
  }
  const auto segmentsFault = [&](const std::vector<SvgSegment>& segments,
                                 const std::vector<std::size_t>& expected) -> std::string {
    if (segments.size() != expected.size()) return "wrong number of segments";
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const std::size_t i = expected[k];
      for (const std::string& fault : {placement.fault(segments[k].from, left[i]),
                                       placement.fault(segments[k].to, right[pairing.partner[i]])})
        if (!fault.empty()) return "pair " + std::to_string(i) + ": " + fault;
    }
    return "";
  };
  if (auto fault = segmentsFault(drawn.answerPairs, atAnswer); !fault.empty()) return "at the answer: " + fault;
  if (auto fault = segmentsFault(drawn.pairs, others); !fault.empty()) return "other pairs: " + fault;
  const auto ringsFault = [&](const std::vector<SvgPosition>& rings, const std::vector<std::size_t>& indices,
                              const std::vector<Point>& set) -> std::string {
    if (rings.size() != indices.size()) return "wrong number of rings";
    for (std::size_t k = 0; k < indices.size(); ++k)
      if (auto fault = placement.fault(rings[k], set[indices[k]]); !fault.empty()) return fault;
    return "";
  };
  if (auto fault = ringsFault(drawn.leftRings, certificate.left, left); !fault.empty()) return "left ring: " + fault;
  if (auto fault = ringsFault(drawn.rightRings, certificate.right, right); !fault.empty())
    return "right ring: " + fault;
  return "";
}

TEST(Svg, DrawsEveryShapeWhereItsPointsAre) {
  constexpr std::int64_t kMax = INT64_MAX, kMin = INT64_MIN;
  const struct {
    const char* name;
    std::vector<Point> left, right;
  } fixed[] = {
      {"one pair", {{0, 0}}, {{3, 4}}},
      {"all points equal: no box at all", {{7, 7}, {7, 7}, {7, 7}}, {{7, 7}, {7, 7}, {7, 7}}},
      {"on a horizontal line", {{0, 5}, {3, 5}, {9, 5}}, {{1, 5}, {4, 5}, {10, 5}}},
      {"on a vertical line", {{-2, 0}, {-2, 30}}, {{-2, 1}, {-2, -40}}},
      {"on a diagonal", {{0, 0}, {2, 2}}, {{1, 1}, {5, 5}}},
      {"corners of the 10^9 box", {{-1000000000, -1000000000}, {1000000000, 1000000000}},
       {{1000000000, -1000000000}, {-1000000000, 1000000000}}},
      {"extreme coordinates", {{kMin, kMax}, {kMin + 1, kMax}}, {{kMin + 3, kMax - 4}, {kMin, kMax - 2}}},
  };
  int ran = 0;
  for (const auto& c : fixed) {
    EXPECT_EQ(drawingFault(c.left, c.right), "") << c.name;
    ++ran;
  }
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    const auto instance = randomInstance(seed, 1 + seed % 12, kLayouts[seed % std::size(kLayouts)]);
    ASSERT_EQ(drawingFault(instance.left, instance.right), "") << "seed " << seed << "\n" << inputText(instance);
    ++ran;
  }
  EXPECT_EQ(ran, 207);
}

// A million pairs, with a made-up answer and certificate of n + 1 points:
// the picture stays far below 20 MB and says what it left out.
TEST(Svg, ThinsAMillionPairsToABoundedPicture) {
  constexpr std::size_t n = 1000000;
  const std::size_t atAnswer[] = {3, 250000, 500001, 777777, 999999};
  const struct {
    const char* name;
    bool allEqual;
    std::string note;
  } cases[] = {
      {"spread out, five pairs at the answer", false,
       "showing 20 000 of 1 000 000 pairs (all 5 at the answer), ringing 20 000 of 1 000 001"},
      {"all equal, every pair at the answer", true,
       "showing 20 000 of 1 000 000 pairs (20 000 of 1 000 000 at the answer), ringing 20 000 of 1 000 001"},
  };
  for (const auto& c : cases) {
    // Left point i at x = i, its partner i straight above it.
    std::vector<Point> left(n), right(n);
    Pairing pairing;
    pairing.partner.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const auto x = static_cast<std::int64_t>(i);
      left[i] = c.allEqual ? Point{} : Point{x, 0};
      right[i] = c.allEqual ? Point{} : Point{x, 6 + x % 100};
      pairing.partner[i] = i;
    }
    pairing.squared = c.allEqual ? 0 : 25;
    if (!c.allEqual)
      for (const std::size_t i : atAnswer) right[i].y = 5;
    Certificate certificate;
    for (std::size_t i = 0; i <= n / 2; ++i) certificate.left.push_back(i);
    for (std::size_t j = 0; j < n - n / 2; ++j) certificate.right.push_back(j);

    const std::string svg = svgPicture(left, right, pairing, certificate);
    EXPECT_LE(svg.size(), 20'000'000U) << c.name;
    EXPECT_NE(svgGroup(svg, "legend").find(c.note), std::string::npos) << c.name;
    EXPECT_EQ(svg, svgPicture(left, right, pairing, certificate)) << c.name << ": the same picture each time";
    const Drawn drawn = readDrawing(svg);
    EXPECT_EQ(drawn.leftPoints.size(), svgMaxPairs) << c.name;
    EXPECT_EQ(drawn.rightPoints.size(), svgMaxPairs) << c.name;
    EXPECT_EQ(drawn.leftRings.size() + drawn.rightRings.size(), svgMaxMarks) << c.name;
    if (c.allEqual) {
      EXPECT_EQ(drawn.answerPairs.size(), svgMaxPairs) << c.name;
      EXPECT_TRUE(drawn.pairs.empty()) << c.name;
      continue;
    }
    // The pairs at the answer are all there, and the sample of the others
    // spans the whole range of indices rather than its start.
    const Placement placement(svg, left, right);
    ASSERT_EQ(drawn.answerPairs.size(), std::size(atAnswer)) << c.name;
    for (std::size_t k = 0; k < std::size(atAnswer); ++k)
      EXPECT_EQ(placement.fault(drawn.answerPairs[k].from, left[atAnswer[k]]), "") << c.name;
    EXPECT_EQ(drawn.pairs.size(), svgMaxPairs - std::size(atAnswer)) << c.name;
    const auto [lowest, highest] = std::minmax_element(
        drawn.pairs.begin(), drawn.pairs.end(),
        [](const SvgSegment& a, const SvgSegment& b) { return a.from.x < b.from.x; });
    const std::string plot = svg.substr(svg.find("<rect id=\"plot\""));
    const double plotLeft = svgAttributes(plot, "x").at(0), plotWidth = svgAttributes(plot, "width").at(0);
    EXPECT_LT(lowest->from.x, plotLeft + plotWidth / 100) << c.name;
    EXPECT_GT(highest->from.x, plotLeft + plotWidth * 99 / 100) << c.name;
  }
}

// The picture the program writes renders, and shows its shapes in their
// colours where the SVG puts them.
TEST(Svg, TheProgramsPictureRenders) {
#ifndef HAVE_ZLIB
  GTEST_SKIP() << "zlib (Debian package zlib1g-dev) was not found when the build was configured";
#else
  const std::string renderer = RSVG_CONVERT;
  if (renderer.empty()) GTEST_SKIP() << "rsvg-convert (Debian package librsvg2-bin) is not installed";
  const TemporaryDirectory directory;
  ASSERT_FALSE(directory.path().empty());
  const std::string svgFile = directory / "worked.svg", pngFile = directory / "worked.png";
  const ProgramResult result = runProgram({"--svg", svgFile}, "2\n0 0\n10 0\n1 0\n11 0\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "9.000000000\n");
  const std::string command = "'" + renderer + "' -o '" + pngFile + "' '" + svgFile + "' 2>'" +
                              (directory / "err") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << readWholeFile(directory / "err");
  EXPECT_EQ(readWholeFile(directory / "err"), "") << "rsvg-convert complains";

  const std::string svg = readWholeFile(svgFile);
  const PngImage image = decodePng(readWholeFile(pngFile));
  ASSERT_EQ(image.fault, "");
  EXPECT_EQ(image.width, svgAttributes(svg, "width").at(0));
  EXPECT_EQ(image.height, svgAttributes(svg, "height").at(0));

  const Drawn drawn = readDrawing(svg);
  ASSERT_FALSE(drawn.leftPoints.empty() || drawn.rightPoints.empty() || drawn.answerPairs.empty());
  const auto blue = image.at(drawn.leftPoints[0].x, drawn.leftPoints[0].y);
  EXPECT_TRUE(blue.blue > 150 && blue.red < 100) << blue.red << " " << blue.green << " " << blue.blue;
  const auto orange = image.at(drawn.rightPoints[0].x, drawn.rightPoints[0].y);
  EXPECT_TRUE(orange.red > 200 && orange.green > 80 && orange.green < 180 && orange.blue < 80)
      << orange.red << " " << orange.green << " " << orange.blue;
  const SvgSegment answer = drawn.answerPairs[0];
  const auto red = image.at((answer.from.x + answer.to.x) / 2, (answer.from.y + answer.to.y) / 2);
  EXPECT_TRUE(red.red > 180 && red.green < 80 && red.blue < 80) << red.red << " " << red.green << " " << red.blue;
  const auto white = image.at(image.width / 2.0, 100);
  EXPECT_TRUE(white.red > 245 && white.green > 245 && white.blue > 245);
#endif
}

}  // namespace
