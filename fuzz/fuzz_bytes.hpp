// The fuzzer's bytes read as a stream of bounded integers, for decoding
// instances.  Each number takes as few bytes as its range needs, so a mutation
// of one byte changes one coordinate.  Once the bytes run out the stream goes
// on with a pseudo-random sequence seeded from all of them, so that short
// inputs still decode to instances of every size.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

struct FuzzBytes {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
  std::uint64_t tail = 0;  // state of the sequence after the bytes
};

inline FuzzBytes fuzzBytes(const std::uint8_t* data, std::size_t size) {
  // FNV-1a over the whole input.
  std::uint64_t hash = 14695981039346656037u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211u;
  return {data, size, 0, hash};
}

inline std::uint8_t nextByte(FuzzBytes& bytes) {
  if (bytes.position < bytes.size) return bytes.data[bytes.position++];
  // splitmix64, one byte of each output.
  std::uint64_t z = (bytes.tail += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return static_cast<std::uint8_t>(z ^ (z >> 31));
}

// A number in [lo, hi], from just enough bytes to cover the range.
inline std::int64_t nextInRange(FuzzBytes& bytes, std::int64_t lo, std::int64_t hi) {
  assert(lo <= hi);
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
  std::uint64_t raw = 0;
  for (std::uint64_t covered = span; ; covered >>= 8) {
    raw = raw << 8 | nextByte(bytes);
    if (covered < 256) break;
  }
  const std::uint64_t offset = span == UINT64_MAX ? raw : raw % (span + 1);
  // Two's-complement wrap-around: lo + offset stays within [lo, hi].
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + offset);
}
