// Seeded instances by name, for the benchmark and for any test that wants
// large or structured inputs: ordinary distributions (uniform, clusters,
// blobs, disk-centre, square-centre, ties, collinear) and hostile ones meant
// to break shortcuts (ladder, repeated, collinear-million, extremes, ring).
//
// Idea: every draw comes from std::mt19937_64, whose output sequence the
// standard fixes, through the integer transforms below (rejection for
// uniform integers, a sum of twelve uniforms for bell curves, rejection for
// disks and rings), so an instance is the same on every machine and standard
// library.  Scales are fractions of the coordinate box, or follow n where the
// structure would otherwise vanish as n grows.
//
// Cost: O(n) time and memory per instance; a handful of draws per point.
#pragma once

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bottleneck_pairing/point.hpp"
#include "program/instance.hpp"

namespace bottleneck_pairing::families {

// Half the side of the coordinate box: every generated coordinate is within
// +-kBox, so every squared distance fits in a signed 64-bit integer.
inline constexpr std::int64_t kBox = 1'000'000'000;

// The size at which "collinear-million" is meant to run.
inline constexpr std::size_t kMillion = 1'000'000;

// Uniform in [lo, hi].  Rejects the top 2^64 mod (hi - lo + 1) raw values so
// that every result is equally likely.
inline std::int64_t uniformInt(std::mt19937_64& random, std::int64_t lo, std::int64_t hi) {
  assert(lo <= hi);
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
  std::uint64_t raw = random();
  if (span != std::numeric_limits<std::uint64_t>::max()) {
    const std::uint64_t range = span + 1;
    const std::uint64_t excess = (std::numeric_limits<std::uint64_t>::max() % range + 1) % range;
    while (raw > std::numeric_limits<std::uint64_t>::max() - excess) raw = random();
    raw %= range;
  }
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + raw);
}

// Roughly normal with mean 0 and standard deviation sigma: the sum of twelve
// uniform 32-bit values, centred (Irwin-Hall, standard deviation 2^32), then
// scaled by sigma / 2^32.  It needs no floating point and never strays
// beyond 6 sigma.  Precondition: 0 <= sigma <= 2^28, so the product fits.
inline std::int64_t bell(std::mt19937_64& random, std::int64_t sigma) {
  assert(sigma >= 0 && sigma <= std::int64_t{1} << 28);
  constexpr std::int64_t kLow = (std::int64_t{1} << 32) - 1;
  std::int64_t sum = -6 * (kLow + 1);
  for (int k = 0; k < 6; ++k) {
    const std::uint64_t raw = random();
    sum += static_cast<std::int64_t>(raw >> 32) + static_cast<std::int64_t>(raw & kLow);
  }
  return sum * sigma / (kLow + 1);
}

// floor(sqrt(v)).  The double root is only a first guess; the integer
// corrections make it exact.
inline std::int64_t floorSqrt(std::int64_t v) {
  assert(v >= 0 && v <= std::int64_t{1} << 62);
  auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(v)));
  while (r > 0 && r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

inline std::int64_t clampToBox(std::int64_t v) { return v < -kBox ? -kBox : v > kBox ? kBox : v; }

// Uniform in the disk of the given radius around centre, by rejection from
// its square (accepts about 79% of tries).  Precondition: radius <= kBox.
inline Point inDisk(std::mt19937_64& random, Point centre, std::int64_t radius) {
  assert(radius >= 0 && radius <= kBox);
  for (;;) {
    const std::int64_t dx = uniformInt(random, -radius, radius);
    const std::int64_t dy = uniformInt(random, -radius, radius);
    if (dx * dx + dy * dy <= radius * radius) return {centre.x + dx, centre.y + dy};
  }
}

inline Point inSquare(std::mt19937_64& random, Point centre, std::int64_t half) {
  return {centre.x + uniformInt(random, -half, half), centre.y + uniformInt(random, -half, half)};
}

// Around centre with spread sigma in each axis, kept inside the box.
inline Point nearCentre(std::mt19937_64& random, Point centre, std::int64_t sigma) {
  const std::int64_t x = clampToBox(centre.x + bell(random, sigma));
  return {x, clampToBox(centre.y + bell(random, sigma))};
}

// A point at distance from inner to outer from the origin (to within
// outer / 2^18, from rounding).  The direction is a random lattice vector of
// length 2^19 .. 2^20 (close to uniform over angles, as it comes from an
// annulus), scaled in integers.
inline Point inRing(std::mt19937_64& random, std::int64_t inner, std::int64_t outer) {
  assert(0 <= inner && inner <= outer && outer <= kBox);
  constexpr std::int64_t kReach = std::int64_t{1} << 20;
  for (;;) {
    const std::int64_t a = uniformInt(random, -kReach, kReach);
    const std::int64_t b = uniformInt(random, -kReach, kReach);
    const std::int64_t lengthSquared = a * a + b * b;
    if (lengthSquared > kReach * kReach || 4 * lengthSquared < kReach * kReach) continue;
    // |a|, |b| <= length, so each coordinate stays within +-radius.
    const std::int64_t length = floorSqrt(lengthSquared);
    const std::int64_t radius = uniformInt(random, inner, outer);
    return {a * radius / length, b * radius / length};
  }
}

// factor * kBox / sqrt(n), at most kBox / 4: a disk (or square) of this
// radius (or half side) at the centre holds about factor^2 of n points that
// fill the disk of radius kBox (or the box), whatever n.
inline std::int64_t perPointScale(std::size_t n, std::int64_t factor) {
  const std::int64_t root = floorSqrt(static_cast<std::int64_t>(n));
  return std::min(kBox / 4, factor * kBox / std::max<std::int64_t>(root, 1));
}

inline std::vector<std::string> distributionNames() {
  return {"uniform", "clusters", "blobs", "disk-centre", "square-centre", "ties", "collinear"};
}

inline std::vector<std::string> hostileNames() {
  return {"ladder", "repeated", "collinear-million", "extremes", "ring",
          "circles", "two-rings", "arc-shift", "tight-groups", "mixed-scales", "identical",
          "low-corner", "square-edge", "half-annulus", "thin-annulus", "gradient", "shifted",
          "jittered-grid"};
}

// The size a name is meant to run at, or 0 when it runs at any size.
inline std::size_t fixedSize(const std::string& name) {
  return name == "collinear-million" ? kMillion : 0;
}

// The "ladder": n layers on the x-axis, layer i holding left point i at
// a + x_i and a right point at a + x_i + D (D = 10^9), where the gaps between
// consecutive x_i grow (from s to about 3s, s = 2*10^8 / n) and D exceeds the
// whole left block.  Every pair of
// a layer is at exactly D.  Any other pairing gives some left point a right
// partner nearer than D (the largest index it moves goes to a smaller x), so
// the one optimum pairs each layer with itself and every pair ties the answer.
// The right points are listed in reverse order: a search that takes left
// points in index order and tries partners in index order hands each
// newcomer the partner of the previous one, so at the answer every augmenting
// path shifts all earlier layers by one.  The growing gaps make the
// distances between layers mostly distinct.
inline Instance ladder(std::size_t n) {
  const auto count = static_cast<std::int64_t>(n);
  const std::int64_t step = std::max<std::int64_t>(1, 200'000'000 / count);
  const std::int64_t layerDistance = kBox;
  std::vector<std::int64_t> x(n);
  for (std::int64_t i = 0; i < count; ++i)
    x[static_cast<std::size_t>(i)] = step * i + step * i * i / count;
  const std::int64_t width = x.back();
  assert(width < layerDistance && width + layerDistance <= 2 * kBox);
  const std::int64_t start = -(width + layerDistance) / 2;
  Instance instance;
  instance.left.reserve(n);
  instance.right.reserve(n);
  for (std::size_t i = 0; i < n; ++i) instance.left.push_back({start + x[i], 0});
  for (std::size_t r = 0; r < n; ++r)
    instance.right.push_back({start + x[n - 1 - r] + layerDistance, 0});
  return instance;
}

// The instance of the given name with n points in each set.  Throws
// std::invalid_argument for an unknown name.  Precondition: n >= 1.
//
//   uniform        both sets uniform in the box.
//   clusters       six shared centres (within 80% of the box) with spreads of
//                  1% to 5% of the box and unequal weights (1 : 2 : ... : 6);
//                  both sets drawn alike.
//   blobs          two far blobs (spread 5% of the box, centres 10^9 apart);
//                  each point is in the first blob with probability 2/3.
//                  About a third of the pairs must then stay inside the first
//                  blob, so the answer is set by a pairing within it.
//   disk-centre    right uniform in the disk of radius kBox; left uniform in
//                  a central disk holding about 4 of the right points.
//   square-centre  the same with squares.
//   ties           coordinates in 0 .. 30: many ties and duplicates.
//   collinear      x = t, y = 3t with t uniform in +-3*10^8.
//   ladder         see ladder(); the same for every seed.
//   repeated       one random point, repeated in both sets: every distance 0.
//   collinear-million  collinear (meant to run at n = 10^6).
//   extremes       every point a random corner of the box.
//   ring           left on a ring of radius 0.89 .. 0.9 of the box, right
//                  uniform in a central disk of radius 1% of the box.
//   circles        both sets on three concentric circles (0.3, 0.6, 0.9).
//   two-rings      left on a circle of radius 0.3, right on a concentric one
//                  of radius 0.9: each point can pair only near its antipode,
//                  and the optimum turns the whole order around the circle.
//   arc-shift      both sets along one half circle, left crowded towards one
//                  end and right towards the other: the optimum shifts the
//                  whole order along the curve.
//   tight-groups   forty tight groups with one left point more or fewer
//                  than right points, alternately: near-tight cuts.
//   mixed-scales   clusters of clusters at 10%, 0.1% and 0.001% of the box.
//   identical      the right set a shuffled copy of the uniform left set.
//   low-corner     uniform in a square of side 2^31 - 1 at the bottom of the
//                  64-bit range: wide coordinates.
//   square-edge    both sets uniform on the edge of the box: each point pairs
//                  across the square, the optimum turns the whole order
//                  around it, and the hulls that bound far pairs are a few
//                  corners, so the cost is all in the long paths.
//   half-annulus   both sets on the annulus of radii 0.95 .. 1 of the box,
//                  left 60% in the upper half and right 60% in the lower:
//                  each point pairs near its antipode, an inner point only
//                  with the outermost, so the far disks' edges run along the
//                  annulus and nearly every pair is close to the threshold.
//   thin-annulus   the same on radii 0.99 .. 1, with 52% and 48% in the
//                  upper half: nearly balanced halves, so the paths that
//                  carry the surplus run along a far thinner band.
inline Instance generate(const std::string& name, std::size_t n, std::uint64_t seed) {
  assert(n >= 1);
  std::mt19937_64 random(seed);
  const Point origin{0, 0};
  Instance instance;
  instance.left.reserve(n);
  instance.right.reserve(n);
  const auto fill = [&](auto leftPoint, auto rightPoint) {
    for (std::size_t i = 0; i < n; ++i) instance.left.push_back(leftPoint());
    for (std::size_t i = 0; i < n; ++i) instance.right.push_back(rightPoint());
  };

  if (name == "uniform") {
    const auto point = [&] { return inSquare(random, origin, kBox); };
    fill(point, point);
  } else if (name == "clusters") {
    constexpr int kCentres = 6;
    std::vector<Point> centre;
    std::vector<std::int64_t> sigma;
    for (int c = 0; c < kCentres; ++c) {
      centre.push_back(inSquare(random, origin, kBox * 8 / 10));
      sigma.push_back(uniformInt(random, kBox / 100, kBox / 20));
    }
    // Centre c has weight c + 1 out of 1 + 2 + ... + kCentres.
    const auto point = [&] {
      std::int64_t ticket = uniformInt(random, 0, kCentres * (kCentres + 1) / 2 - 1);
      std::size_t c = 0;
      while (ticket > static_cast<std::int64_t>(c)) ticket -= static_cast<std::int64_t>(++c);
      return nearCentre(random, centre[c], sigma[c]);
    };
    fill(point, point);
  } else if (name == "blobs") {
    const auto point = [&] {
      const bool first = uniformInt(random, 0, 2) < 2;
      return nearCentre(random, {first ? -kBox / 2 : kBox / 2, 0}, kBox / 20);
    };
    fill(point, point);
  } else if (name == "disk-centre") {
    const std::int64_t inner = perPointScale(n, 2);
    fill([&] { return inDisk(random, origin, inner); },
         [&] { return inDisk(random, origin, kBox); });
  } else if (name == "square-centre") {
    const std::int64_t inner = perPointScale(n, 2);
    fill([&] { return inSquare(random, origin, inner); },
         [&] { return inSquare(random, origin, kBox); });
  } else if (name == "ties") {
    const auto point = [&] { return Point{uniformInt(random, 0, 30), uniformInt(random, 0, 30)}; };
    fill(point, point);
  } else if (name == "collinear" || name == "collinear-million") {
    const auto point = [&] {
      const std::int64_t t = uniformInt(random, -300'000'000, 300'000'000);
      return Point{t, 3 * t};
    };
    fill(point, point);
  } else if (name == "ladder") {
    return ladder(n);
  } else if (name == "repeated") {
    const Point only = inSquare(random, origin, kBox);
    const auto point = [&] { return only; };
    fill(point, point);
  } else if (name == "extremes") {
    const auto corner = [&] { return uniformInt(random, 0, 1) == 0 ? -kBox : kBox; };
    const auto point = [&] { return Point{corner(), corner()}; };
    fill(point, point);
  } else if (name == "ring") {
    fill([&] { return inRing(random, kBox * 89 / 100, kBox * 9 / 10); },
         [&] { return inDisk(random, origin, kBox / 100); });
  } else if (name == "circles") {
    // Both sets on three concentric circles, each point on a random one:
    // every distance between two circles spans a band, and the points of
    // one circle all see the others alike.
    const auto point = [&] {
      const std::int64_t radius = kBox * (3 * uniformInt(random, 1, 3)) / 10;
      return inRing(random, radius, radius);
    };
    fill(point, point);
  } else if (name == "two-rings") {
    // Far pairs exist only across the centre, within a narrow window of
    // angles: a sparse band graph whose augmenting paths run around the
    // circle, and the far disks run along the outer circle.
    fill([&] { return inRing(random, kBox * 3 / 10, kBox * 3 / 10); },
         [&] { return inRing(random, kBox * 9 / 10, kBox * 9 / 10); });
  } else if (name == "arc-shift") {
    // Both sets along one half circle, left crowded towards one end and
    // right towards the other: the optimum shifts the whole order along the
    // curve, so augmenting paths run its length.
    const auto along = [&](bool towardsStart) {
      const std::int64_t s = uniformInt(random, 0, kBox);
      const std::int64_t crowded = s * s / kBox;  // in 0 .. kBox, crowded near 0
      const std::int64_t at = towardsStart ? crowded : kBox - crowded;
      // The point at angle pi * at / kBox on the upper half circle, from a
      // rational parametrisation that needs no floating point.
      const std::int64_t u = at - kBox / 2;  // -kBox/2 .. kBox/2
      const std::int64_t h = kBox / 2;
      const std::int64_t r = kBox * 9 / 10;
      // (h^2 - u^2, 2uh) / (h^2 + u^2) lies on the unit circle.
      const __int128 d = static_cast<__int128>(h) * h + static_cast<__int128>(u) * u;
      const auto x = static_cast<std::int64_t>(r * (static_cast<__int128>(h) * h - static_cast<__int128>(u) * u) / d);
      const auto y = static_cast<std::int64_t>(r * (2 * static_cast<__int128>(u) * h) / d);
      return Point{y, x};
    };
    fill([&] { return along(true); }, [&] { return along(false); });
  } else if (name == "tight-groups") {
    // Forty tight groups, each with as many left as right points but for
    // one more or one fewer, alternately: every group is a near-tight cut.
    constexpr int kGroups = 40;
    std::vector<Point> centre;
    for (int g = 0; g < kGroups; ++g) centre.push_back(inSquare(random, origin, kBox * 9 / 10));
    const std::int64_t spread = kBox / 400;
    for (std::size_t i = 0; i < n; ++i) instance.left.push_back(nearCentre(random, centre[i % kGroups], spread));
    for (std::size_t i = 0; i < n; ++i) {
      // Right point i goes to the group of left point i, but for one point
      // of each even group, which goes to the next group.
      const std::size_t g = i % kGroups;
      const std::size_t to = i < kGroups && g % 2 == 0 ? g + 1 : g;
      instance.right.push_back(nearCentre(random, centre[to], spread));
    }
  } else if (name == "square-edge") {
    // A point at arc length s along the edge, counter-clockwise from the
    // corner (-kBox, -kBox).
    const auto point = [&] {
      const std::int64_t s = uniformInt(random, 0, 8 * kBox - 1);
      const std::int64_t along = s % (2 * kBox) - kBox;
      switch (s / (2 * kBox)) {
        case 0: return Point{along, -kBox};
        case 1: return Point{kBox, along};
        case 2: return Point{-along, kBox};
        default: return Point{-kBox, -along};
      }
    };
    fill(point, point);
  } else if (name == "half-annulus" || name == "thin-annulus") {
    // A point of the annulus from `inner` to kBox, in the upper half with
    // the chance `upper` / `parts`.
    const auto point = [&](std::int64_t inner, std::int64_t upper, std::int64_t parts) {
      Point p = inRing(random, inner, kBox);
      const bool above = uniformInt(random, 0, parts - 1) < upper;
      p.y = above == (p.y >= 0) ? p.y : -p.y;
      return p;
    };
    if (name == "half-annulus")
      fill([&] { return point(kBox * 95 / 100, 6, 10); }, [&] { return point(kBox * 95 / 100, 4, 10); });
    else
      fill([&] { return point(kBox * 99 / 100, 52, 100); }, [&] { return point(kBox * 99 / 100, 48, 100); });
  } else if (name == "mixed-scales") {
    // Clusters of clusters: every point at a random one of three scales
    // around nested centres, 10% of the box, 0.1% and 0.001%.
    std::vector<Point> big, small;
    for (int c = 0; c < 5; ++c) big.push_back(inSquare(random, origin, kBox * 8 / 10));
    for (int c = 0; c < 25; ++c) small.push_back(nearCentre(random, big[c % 5], kBox / 10));
    const auto point = [&] {
      const std::int64_t level = uniformInt(random, 0, 2);
      if (level == 0) return nearCentre(random, big[uniformInt(random, 0, 4)], kBox / 10);
      const Point& c = small[uniformInt(random, 0, 24)];
      return nearCentre(random, c, level == 1 ? kBox / 1000 : kBox / 100000);
    };
    fill(point, point);
  } else if (name == "identical") {
    // The right set a shuffled copy of the left, both uniform.
    for (std::size_t i = 0; i < n; ++i) instance.left.push_back(inSquare(random, origin, kBox));
    instance.right = instance.left;
    // Fisher-Yates through uniformInt, the same on every standard library.
    for (std::size_t i = n; i-- > 1;)
      std::swap(instance.right[i], instance.right[static_cast<std::size_t>(uniformInt(random, 0, static_cast<std::int64_t>(i)))]);
  } else if (name == "low-corner") {
    // Uniform in a square of side 2^31 - 1 at the bottom of the 64-bit range:
    // wide coordinates, with every squared distance still in range.
    const std::int64_t low = std::numeric_limits<std::int64_t>::min() + 1;
    const std::int64_t side = (std::int64_t{1} << 31) - 1;
    const auto point = [&] { return Point{uniformInt(random, low, low + side), uniformInt(random, low, low + side)}; };
    fill(point, point);
  } else if (name == "gradient") {
    // Left points ever denser across the box (the density grows linearly
    // with x), right ones uniform: the optimum moves a good part of the
    // left set across the box, so near T* every augmenting path is long.
    fill([&] { return Point{-kBox + 2 * floorSqrt(uniformInt(random, 0, kBox * kBox)), uniformInt(random, -kBox, kBox)}; },
         [&] { return inSquare(random, origin, kBox); });
  } else if (name == "shifted") {
    // Two uniform sets, the right one shifted by a tenth of the box: every
    // pair near T* is a shift of about that much, where the near disks
    // hold thousands of points each.
    const std::int64_t shift = kBox / 5;
    fill([&] { return Point{uniformInt(random, -kBox, kBox - shift), uniformInt(random, -kBox, kBox)}; },
         [&] { return Point{uniformInt(random, -kBox + shift, kBox), uniformInt(random, -kBox, kBox)}; });
  } else if (name == "jittered-grid") {
    // Left points on a square grid, right ones the same grid with each
    // point moved by a few eighths of the spacing: pairs tie by the
    // thousand, and T* is where the largest jitter meets its neighbours'.
    const std::int64_t side = std::max<std::int64_t>(1, floorSqrt(static_cast<std::int64_t>(n)));
    const std::int64_t spacing = 2 * kBox / (side + 1);
    for (std::size_t i = 0; i < n; ++i) {
      const auto k = static_cast<std::int64_t>(i);
      instance.left.push_back({-kBox + spacing * (1 + k % side), -kBox + spacing * (1 + (k / side) % side)});
    }
    for (const Point& p : instance.left) {
      const std::int64_t dx = uniformInt(random, -3, 3) * spacing / 8, dy = uniformInt(random, -3, 3) * spacing / 8;
      instance.right.push_back({p.x + dx, p.y + dy});
    }
  } else {
    throw std::invalid_argument("unknown instance name \"" + name + "\"");
  }
  return instance;
}

}  // namespace bottleneck_pairing::families
