#include "pairing_fault.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace bottleneck_pairing {

std::string pairingFault(std::span<const Point> left, std::span<const Point> right,
                         const Pairing& pairing) {
  const std::size_t n = left.size();
  if (pairing.partner.size() != n) return "the pairing has the wrong size";
  std::vector<std::uint8_t> taken(n, 0);
  std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = pairing.partner[i];
    if (j >= right.size() || taken[j]) return "the pairing is not one-to-one";
    taken[j] = 1;
    smallest = std::min(smallest, distance(left[i], right[j]));
  }
  if (smallest != pairing.squared)
    return "the pairing's smallest pair is " + std::to_string(smallest) + ", not its stated " +
           std::to_string(pairing.squared);
  return "";
}

}  // namespace bottleneck_pairing
