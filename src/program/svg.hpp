// An SVG picture of an instance and its answer: the left points in blue, the
// right points in orange, those of the larger set that stay unpaired
// hollow, each pair as a grey segment, the pairs at exactly
// the answer in red, the certificate's points ringed, and what explains the
// answer: a circle of radius the answer around the certificate's key point,
// round coordinates on the axes, a scale bar, a title with the input's name,
// n and the answer, and up to 50 points each point's index.
//
// Idea: the bounding box of all points is scaled to a square plot, keeping
// the aspect ratio and putting the y axis up; a box with no width or height
// (all points equal, or on one line) is centred.  Every optimal pairing pairs
// some listed left point of the certificate with a listed right one, at
// exactly the answer; the end of that pair on the certificate's smaller side
// is the circle's centre, and every listed point of the other side lies in
// the circle.  Large instances are thinned so that the file stays readable
// and bounded: every pair at the answer is drawn, up to svgMaxPairs, the rest
// of that budget goes to a uniform sample of the other pairs, and up to
// svgMaxMarks certificate points are ringed, the smaller side first and
// whole, the other side sampled; an inset beside the plot then shows every
// point near the circle's centre, and the legend says what was left out.
// The samples come from a fixed-seed generator, so the same answer always
// gives the same picture.  Positions are computed in floating point, which
// only draws.
//
// Cost: O(m + n) time and memory; the text itself is O(svgMaxPairs +
// svgMaxMarks), a few megabytes at most.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bottleneck_pairing/bottleneck_pairing.hpp"

namespace bottleneck_pairing {

inline constexpr std::size_t svgMaxPairs = 20000;
inline constexpr std::size_t svgMaxMarks = 20000;

// Preconditions: left and right are not empty and all their squared
// distances fit in 64 bits; pairing pairs the smaller set whole, with
// pairing.squared its smallest pair (pairingFault finds nothing); the
// certificate's indices are within their sets.  source names the input in
// the title; "" for none.
std::string svgPicture(const std::vector<Point>& left, const std::vector<Point>& right,
                       const Pairing& pairing, const Certificate& certificate,
                       const std::string& source = "");

}  // namespace bottleneck_pairing
