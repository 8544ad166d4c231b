// Checks that any correct answer passes, whatever solver produced it: the
// pairing is a permutation whose smallest pair is the claimed value, and the
// certificate proves that no pairing does better.  Each returns "" when the
// answer holds, or what is wrong with it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "bottleneck_pairing/bottleneck_pairing.hpp"

inline std::string pairingFault(const std::vector<bottleneck_pairing::Point>& left,
                                const std::vector<bottleneck_pairing::Point>& right,
                                const bottleneck_pairing::Pairing& pairing) {
  const std::size_t n = left.size();
  if (pairing.partner.size() != n) return "the pairing has the wrong size";
  std::vector<bool> taken(n, false);
  std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = pairing.partner[i];
    if (j >= n || taken[j]) return "the partners are not a permutation";
    taken[j] = true;
    smallest = std::min(smallest, bottleneck_pairing::distance(left[i], right[j]));
  }
  if (smallest != pairing.squared)
    return "the smallest pair is " + std::to_string(smallest) + ", not " +
           std::to_string(pairing.squared);
  return "";
}

inline std::string certificateFault(const std::vector<bottleneck_pairing::Point>& left,
                                    const std::vector<bottleneck_pairing::Point>& right,
                                    std::int64_t squared,
                                    const bottleneck_pairing::Certificate& certificate) {
  const std::size_t n = left.size();
  if (certificate.left.size() + certificate.right.size() != n + 1)
    return "the certificate holds " +
           std::to_string(certificate.left.size() + certificate.right.size()) +
           " points, not n + 1";
  for (const auto* indices : {&certificate.left, &certificate.right}) {
    if (!std::is_sorted(indices->begin(), indices->end()) ||
        std::adjacent_find(indices->begin(), indices->end()) != indices->end())
      return "the certificate's indices are not strictly ascending";
    if (!indices->empty() && indices->back() >= n) return "a certificate index is out of range";
  }
  for (const std::size_t i : certificate.left)
    for (const std::size_t j : certificate.right)
      if (bottleneck_pairing::distance(left[i], right[j]) > squared)
        return "left " + std::to_string(i) + " and right " + std::to_string(j) +
               " are farther apart than the answer";
  return "";
}
