// Reading one instance: the count n, then the n points of the first set, then
// the n points of the second, as whitespace-separated decimal integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "instance.hpp"

namespace bottleneck_pairing {

// Thrown for input that is not a complete, valid instance.  what() says what
// went wrong and where, without the program's name.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The input is read in blocks of this many bytes.
inline constexpr std::size_t kReadBlockSize = std::size_t{1} << 20;
// A token shorter than this whose delimiter is already in the buffer is
// parsed in one tight loop over contiguous bytes; longer ones, and ones that
// may go on past the buffered bytes, take a slower path byte by byte.
inline constexpr std::size_t kReadLookahead = 64;

struct ReadOptions {
  // Read to the end of the input, and refuse any token after the instance:
  // with it, a count that is too small is an error rather than an answer to
  // part of the input.
  bool strict = false;
  // When set, called after each block is read, with the bytes read so far.
  std::function<void(std::uint64_t)> progress;
};

// Reads exactly the tokens an instance needs and nothing after them: the
// stream is consumed in blocks of whatever it has at hand, up to
// kReadBlockSize, and reading stops at the blank after the last needed
// number, so trailing text is never examined and a source that stays open
// after the instance is not waited for.  A token is an optional '+' or '-'
// directly followed by decimal digits; it must fit in a signed 64-bit
// integer.  A token is refused at the first byte that settles it (one that
// cannot continue a number, or a twentieth significant digit), so an endless
// token ends the reading; leading zeros are valid in any number.
// Memory grows with the points that actually arrive, never with the count
// that the input claims.  With options.strict the rest of the input is read
// too, and any token there is an error.  Throws InputError.
Instance readInstance(std::FILE* in, const ReadOptions& options = {});
Instance readInstance(std::string_view text, const ReadOptions& options = {});

// Closes a file opened for reading, as the deleter of a unique_ptr<FILE>.
struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace bottleneck_pairing
