#include "pairing_fault.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace bottleneck_pairing {

std::string pairingFault(std::span<const Point> left, std::span<const Point> right,
                         const Pairing& pairing) {
  if (pairing.partner.size() != left.size()) return "the pairing has the wrong size";
  const Side whole = left.size() <= right.size() ? Side::left : Side::right;
  if (pairing.whole != whole) return "the pairing names the wrong set as paired whole";
  std::vector<std::uint8_t> taken(right.size(), 0);
  std::size_t pairs = 0;
  std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
  for (std::size_t i = 0; i < left.size(); ++i) {
    const std::size_t j = pairing.partner[i];
    if (j == kUnpaired) continue;
    if (j >= right.size() || taken[j]) return "the pairing is not one-to-one";
    taken[j] = 1;
    ++pairs;
    smallest = std::min(smallest, distance(left[i], right[j]));
  }
  if (pairs != std::min(left.size(), right.size()))
    return "the pairing leaves points of the smaller set unpaired";
  if (smallest != pairing.squared)
    return "the pairing's smallest pair is " + std::to_string(smallest) + ", not its stated " +
           std::to_string(pairing.squared);
  return "";
}

}  // namespace bottleneck_pairing
