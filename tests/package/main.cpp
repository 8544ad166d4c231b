// Solves and certifies the worked example through the installed library:
// pairing (0, 0) with (11, 0) and (10, 0) with (1, 0) gives 121 and 81.
#include <bottleneck_pairing/bottleneck_pairing.hpp>

#include <cstdio>
#include <vector>

int main() {
  using bottleneck_pairing::Point;
  const std::vector<Point> left{{0, 0}, {10, 0}};
  const std::vector<Point> right{{1, 0}, {11, 0}};
  const bottleneck_pairing::Pairing pairing = bottleneck_pairing::solve(left, right);
  // partner[i] is the index in right of the point paired with left[i]. The other pairing, {0, 1},
  // has squared distances 1 and 1, so the crossed one wins with its smaller distance, 81.
  if (pairing.squared != 81 || pairing.partner != std::vector<std::size_t>{1, 0}) {
    std::fprintf(stderr, "consumer: wrong pairing, squared %lld\n",
                 static_cast<long long>(pairing.squared));
    return 1;
  }
  // Any valid certificate: n + 1 points, no listed pair beyond the answer.
  const bottleneck_pairing::Certificate certificate = bottleneck_pairing::certify(left, right, pairing);
  // With n + 1 of the 2n points listed, n pairs cannot each hold just one of them. Every pairing
  // therefore has a pair with both ends listed, and that pair caps its smallest distance.
  bool valid = certificate.left.size() + certificate.right.size() == left.size() + 1;
  for (const std::size_t i : certificate.left)
    for (const std::size_t j : certificate.right)
      valid = valid && i < left.size() && j < right.size() &&
              bottleneck_pairing::distance(left[i], right[j]) <= pairing.squared;
  if (!valid) {
    std::fprintf(stderr, "consumer: the certificate does not hold\n");
    return 1;
  }
  try {
    // Reaching the next line means that nothing was thrown. An exception of another type is not
    // caught here and also fails the run.
    bottleneck_pairing::solve({}, {});
    std::fprintf(stderr, "consumer: an empty instance was accepted\n");
    return 1;
  } catch (const bottleneck_pairing::InvalidInstance&) {
  }
  std::puts("consumer: solved and certified the worked example");
  return 0;
}
