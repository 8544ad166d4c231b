#include "svg.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "output.hpp"
#include "solver/extent.hpp"

namespace bottleneck_pairing {

namespace {

constexpr double kWidth = 1000;
constexpr double kMargin = 40;
constexpr double kPlot = kWidth - 2 * kMargin;  // the square the points are drawn in
constexpr double kLegendTop = kMargin + kPlot + 32;
constexpr double kLineHeight = 24;
constexpr double kHeight = kLegendTop + 4 * kLineHeight;

constexpr const char* kLeftColour = "#1f77b4";
constexpr const char* kRightColour = "#ff7f0e";
constexpr const char* kPairColour = "#8c8c8c";
constexpr const char* kAnswerColour = "#d62728";

// Paths are split so that no attribute grows beyond what XML readers take.
constexpr std::size_t kSegmentsPerPath = 1000;

struct Position {
  double x;
  double y;
};

// Maps the bounding box of the points onto the plot, y axis up.
class Frame {
 public:
  Frame(const std::vector<Point>& left, const std::vector<Point>& right) {
    const Box box = boundingBox(left, right);
    // Every 64-bit integer is exact in long double, so each difference is
    // rounded once at most.
    minX_ = static_cast<long double>(box.minX);
    maxY_ = static_cast<long double>(box.maxY);
    const long double spanX = static_cast<long double>(box.maxX) - minX_;
    const long double spanY = maxY_ - static_cast<long double>(box.minY);
    const long double span = std::max(spanX, spanY);
    scale_ = span > 0 ? kPlot / span : 0;
    left_ = kMargin + (kPlot - spanX * scale_) / 2;
    top_ = kMargin + (kPlot - spanY * scale_) / 2;
  }

  Position operator()(const Point& p) const {
    return {static_cast<double>(left_ + (static_cast<long double>(p.x) - minX_) * scale_),
            static_cast<double>(top_ + (maxY_ - static_cast<long double>(p.y)) * scale_)};
  }

 private:
  long double minX_ = 0, maxY_ = 0, scale_ = 0, left_ = 0, top_ = 0;
};

// k of the positions 0 .. count-1, ascending, each set of k equally likely
// (Knuth's selection sampling, one pass), from a generator with a fixed seed.
std::vector<std::size_t> sample(std::size_t count, std::size_t k) {
  std::vector<std::size_t> chosen;
  chosen.reserve(std::min(count, k));
  if (count <= k) {
    for (std::size_t i = 0; i < count; ++i) chosen.push_back(i);
    return chosen;
  }
  std::uint64_t state = 0x2545f4914f6cdd1dULL;
  for (std::size_t i = 0; chosen.size() < k; ++i) {
    // splitmix64
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    if (z % (count - i) < k - chosen.size()) chosen.push_back(i);
  }
  return chosen;
}

std::vector<std::size_t> pick(const std::vector<std::size_t>& items, std::size_t k) {
  std::vector<std::size_t> picked;
  for (const std::size_t position : sample(items.size(), k)) picked.push_back(items[position]);
  return picked;
}

// "1 000 000"
std::string grouped(std::size_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ' ';
    text += digits[i];
  }
  return text;
}

class Writer {
 public:
  std::string text;

  Writer& operator<<(const char* s) {
    text += s;
    return *this;
  }
  Writer& operator<<(const std::string& s) {
    text += s;
    return *this;
  }
  // One decimal: a tenth of a pixel is finer than any screen shows.
  Writer& operator<<(double value) {
    char digits[32];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1);
    assert(error == std::errc());
    text.append(digits, end);
    return *this;
  }
};

void circle(Writer& out, Position at, double radius) {
  out << "<circle cx=\"" << at.x << "\" cy=\"" << at.y << "\" r=\"" << radius << "\"/>\n";
}

void segments(Writer& out, const char* id, const char* colour, double width, const Frame& frame,
              const std::vector<Point>& left, const std::vector<Point>& right,
              const std::vector<std::size_t>& partner, const std::vector<std::size_t>& shown) {
  out << "<g id=\"" << id << "\" fill=\"none\" stroke=\"" << colour << "\" stroke-width=\""
      << width << "\" stroke-linecap=\"round\">\n";
  for (std::size_t k = 0; k < shown.size(); ++k) {
    if (k % kSegmentsPerPath == 0) out << (k == 0 ? "" : "\"/>\n") << "<path d=\"";
    const Position a = frame(left[shown[k]]);
    const Position b = frame(right[partner[shown[k]]]);
    out << "M" << a.x << " " << a.y << "L" << b.x << " " << b.y;
  }
  if (!shown.empty()) out << "\"/>\n";
  out << "</g>\n";
}

// Which pairs are drawn: every one at the answer first, up to svgMaxPairs,
// then a sample of the others in the rest of that budget.
struct ShownPairs {
  std::vector<std::size_t> atAnswer;  // left indices, ascending
  std::vector<std::size_t> others;    // left indices, ascending
  std::size_t allAtAnswer = 0;        // pairs at the answer, drawn or not
  std::size_t count() const { return atAnswer.size() + others.size(); }
};

ShownPairs choosePairs(const std::vector<Point>& left, const std::vector<Point>& right,
                       const Pairing& pairing) {
  std::vector<std::size_t> atAnswer, others;
  for (std::size_t i = 0; i < left.size(); ++i) {
    assert(pairing.partner[i] < right.size());
    const std::int64_t squared = distance(left[i], right[pairing.partner[i]]);
    assert(squared >= pairing.squared);
    (squared == pairing.squared ? atAnswer : others).push_back(i);
  }
  ShownPairs shown;
  shown.allAtAnswer = atAnswer.size();
  shown.atAnswer = pick(atAnswer, svgMaxPairs);
  shown.others = pick(others, svgMaxPairs - shown.atAnswer.size());
  return shown;
}

// Which certificate points are ringed: a sample of up to svgMaxMarks of
// them, taken over the left points and then the right ones.
struct Rings {
  std::vector<std::size_t> left, right;
  std::size_t count() const { return left.size() + right.size(); }
};

Rings chooseRings(const Certificate& certificate) {
  const std::size_t size = certificate.left.size() + certificate.right.size();
  Rings rings;
  for (const std::size_t k : sample(size, svgMaxMarks)) {
    if (k < certificate.left.size()) {
      rings.left.push_back(certificate.left[k]);
    } else {
      rings.right.push_back(certificate.right[k - certificate.left.size()]);
    }
  }
  return rings;
}

// Sizes shrink as more is drawn, so that a dense picture stays legible.
struct Sizes {
  double radius, width, ring, ringWidth;
};

Sizes sizesFor(std::size_t shownPairs) {
  const double density = 1 / std::sqrt(static_cast<double>(shownPairs));
  const double radius = std::clamp(60 * density, 0.8, 5.0);
  return {radius, std::clamp(12 * density, 0.3, 1.5), 2 * radius + 1, std::max(0.8, radius / 2)};
}

void openDocument(Writer& out, std::size_t n) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" viewBox=\"0 0 " << kWidth << " " << kHeight
      << "\" font-family=\"sans-serif\" font-size=\"15\">\n"
      << "<title>bottleneck pairing of " << grouped(n) << " points per set</title>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<rect id=\"plot\" x=\"" << kMargin << "\" y=\"" << kMargin << "\" width=\"" << kPlot
      << "\" height=\"" << kPlot << "\" fill=\"none\" stroke=\"#e0e0e0\"/>\n";
}

// The pairs, rings and points, in this order so that the pairs at the
// answer stay visible on top.
void drawShapes(Writer& out, const Frame& frame, const std::vector<Point>& left,
                const std::vector<Point>& right, const Pairing& pairing, const ShownPairs& shown,
                const Rings& rings, const Sizes& size) {
  segments(out, "pairs", kPairColour, size.width, frame, left, right, pairing.partner,
           shown.others);
  out << "<g id=\"left-certificate\" fill=\"none\" stroke=\"" << kLeftColour
      << "\" stroke-width=\"" << size.ringWidth << "\">\n";
  for (const std::size_t i : rings.left) circle(out, frame(left[i]), size.ring);
  out << "</g>\n<g id=\"right-certificate\" fill=\"none\" stroke=\"" << kRightColour
      << "\" stroke-width=\"" << size.ringWidth << "\">\n";
  for (const std::size_t j : rings.right) circle(out, frame(right[j]), size.ring);
  std::vector<std::size_t> points = shown.atAnswer;
  points.insert(points.end(), shown.others.begin(), shown.others.end());
  std::sort(points.begin(), points.end());
  out << "</g>\n<g id=\"left-points\" fill=\"" << kLeftColour << "\">\n";
  for (const std::size_t i : points) circle(out, frame(left[i]), size.radius);
  out << "</g>\n<g id=\"right-points\" fill=\"" << kRightColour << "\">\n";
  for (const std::size_t i : points) circle(out, frame(right[pairing.partner[i]]), size.radius);
  out << "</g>\n";
  segments(out, "answer-pairs", kAnswerColour, std::max(2.0, 2 * size.width), frame, left, right,
           pairing.partner, shown.atAnswer);
}

// The legend's second line: a key to the colours and the rings.
void drawKey(Writer& out, double x, double y) {
  const auto keyDot = [&](double at, const char* colour, const char* label) {
    out << "<circle cx=\"" << at + 5 << "\" cy=\"" << y - 5 << "\" r=\"5\" fill=\"" << colour
        << "\"/><text x=\"" << at + 16 << "\" y=\"" << y << "\">" << label << "</text>\n";
  };
  const auto keyLine = [&](double at, const char* colour, double thickness, const char* label) {
    out << "<path d=\"M" << at << " " << y - 5 << "h24\" stroke=\"" << colour
        << "\" stroke-width=\"" << thickness << "\"/><text x=\"" << at + 30 << "\" y=\"" << y
        << "\">" << label << "</text>\n";
  };
  keyDot(x, kLeftColour, "left points");
  keyDot(x + 130, kRightColour, "right points");
  keyLine(x + 270, kPairColour, 1.5, "pairs");
  keyLine(x + 360, kAnswerColour, 3, "pairs at the answer");
  out << "<circle cx=\"" << x + 560 << "\" cy=\"" << y - 5 << "\" r=\"6\" fill=\"none\" stroke=\""
      << kLeftColour << "\" stroke-width=\"1.5\"/><circle cx=\"" << x + 578 << "\" cy=\"" << y - 5
      << "\" r=\"6\" fill=\"none\" stroke=\"" << kRightColour
      << "\" stroke-width=\"1.5\"/><text x=\"" << x + 592 << "\" y=\"" << y
      << "\">ringed: certificate</text>\n";
}

// The legend: the answer, a key, the certificate's meaning, and what
// thinning left out.
void drawLegend(Writer& out, std::size_t n, std::int64_t squared, const ShownPairs& shown,
                const Rings& rings, std::size_t certificateSize) {
  std::string answer = formatAnswer(squared);
  answer.pop_back();
  const double x = kMargin;
  double y = kLegendTop;
  out << "<g id=\"legend\">\n"
      << "<text x=\"" << x << "\" y=\"" << y << "\" font-weight=\"bold\">n = " << grouped(n)
      << ", answer " << answer << " (the shortest pair distance, as long as it can be)</text>\n";
  y += kLineHeight;
  drawKey(out, x, y);
  y += kLineHeight;
  out << "<text x=\"" << x << "\" y=\"" << y << "\">The " << grouped(certificateSize)
      << " ringed points (n + 1) have no left one farther than the answer from a right one,"
      << " so no pairing does better.</text>\n";
  y += kLineHeight;
  if (shown.count() < n || rings.count() < certificateSize) {
    const std::string atAnswer =
        shown.atAnswer.size() == shown.allAtAnswer
            ? "all " + grouped(shown.allAtAnswer)
            : grouped(shown.atAnswer.size()) + " of " + grouped(shown.allAtAnswer);
    out << "<text x=\"" << x << "\" y=\"" << y << "\">Thinned: showing " << grouped(shown.count())
        << " of " << grouped(n) << " pairs (" << atAnswer << " at the answer), ringing "
        << grouped(rings.count()) << " of " << grouped(certificateSize)
        << " certificate points.</text>\n";
  }
  out << "</g>\n";
}

}  // namespace

std::string svgPicture(const std::vector<Point>& left, const std::vector<Point>& right,
                       const Pairing& pairing, const Certificate& certificate,
                       const std::string& /*source*/) {
  const std::size_t n = left.size();
  assert(n >= 1 && right.size() == n && pairing.partner.size() == n);
  const ShownPairs shown = choosePairs(left, right, pairing);
  const Rings rings = chooseRings(certificate);

  Writer out;
  // About what each shape takes, so that the text grows without copies.
  out.text.reserve(4096 + 110 * shown.count() + 45 * rings.count());
  openDocument(out, n);
  drawShapes(out, Frame(left, right), left, right, pairing, shown, rings, sizesFor(shown.count()));
  drawLegend(out, n, pairing.squared, shown, rings,
             certificate.left.size() + certificate.right.size());
  out << "</svg>\n";
  return out.text;
}

}  // namespace bottleneck_pairing
