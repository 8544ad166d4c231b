#include "reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "printable.hpp"

namespace bottleneck_pairing {
namespace {

// Characters of a bad token quoted in an error message.
constexpr std::size_t kPreviewLength = 24;

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

enum class TokenKind { number, notInteger, outOfRange };

struct Token {
  TokenKind kind = TokenKind::number;
  std::int64_t value = 0;
  std::int64_t line = 0;
  std::string preview;  // the first characters, for error messages
};

// More significant digits than this (digits after any leading zeros) settle
// that a token is outside the signed 64-bit range: 2^63 has 19.
constexpr int kMaxSignificantDigits = 19;

std::uint64_t magnitudeLimit(bool negative) {
  return std::uint64_t{std::numeric_limits<std::int64_t>::max()} + (negative ? 1 : 0);
}

// Parses [+-]?[0-9]+ into a signed 64-bit value.  A token is judged at the
// first character that settles it, the way the scanner judges a token it
// reads byte by byte: a character that cannot continue a number makes it not
// an integer, a twentieth significant digit makes it out of range, whatever
// follows.
TokenKind parseInteger(std::string_view text, std::int64_t& value) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) i = 1;
  if (i == text.size()) return TokenKind::notInteger;
  std::uint64_t magnitude = 0;
  if (text.size() - i <= kMaxSignificantDigits) {
    // Too short to have too many digits: the common case needs no count.
    for (; i < text.size(); ++i) {
      const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
      if (digit > 9) return TokenKind::notInteger;
      magnitude = magnitude * 10 + digit;
    }
  } else {
    int significant = 0;
    for (; i < text.size(); ++i) {
      const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
      if (digit > 9) return TokenKind::notInteger;
      if (magnitude != 0 || digit != 0) ++significant;
      if (significant > kMaxSignificantDigits) return TokenKind::outOfRange;
      magnitude = magnitude * 10 + digit;
    }
  }
  if (magnitude > magnitudeLimit(negative)) return TokenKind::outOfRange;
  value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
  return TokenKind::number;
}

// Splits a byte source into whitespace-separated tokens, counting lines.
// The source is asked for more only when the next byte is needed, and takes
// what it has at hand, so a token is complete as soon as a blank follows it,
// however long the source then waits.
class Scanner {
 public:
  using Fill = std::function<std::size_t(char*, std::size_t)>;

  explicit Scanner(Fill fill) : fill_(std::move(fill)), buffer_(kReadBlockSize) {}

  // The next token, or false at the end of the input.  After a token that is
  // not a number the scanner stops in the middle of it: nothing further may
  // be read.
  bool next(Token& token) {
    for (;;) {
      while (pos_ < end_ && isSpace(buffer_[pos_])) {
        line_ += buffer_[pos_] == '\n' ? 1 : 0;
        ++pos_;
      }
      if (pos_ < end_) break;
      if (!refill()) return false;
    }
    token.line = line_;
    const std::size_t stop = std::min(end_, pos_ + kReadLookahead);
    std::size_t i = pos_;
    while (i < stop && !isSpace(buffer_[i])) ++i;
    // A short token with its delimiter at hand is parsed in one go; one that
    // is long, or may go on past the buffered bytes, byte by byte.
    if (i < stop) {
      const std::string_view text(buffer_.data() + pos_, i - pos_);
      token.kind = parseInteger(text, token.value);
      if (token.kind != TokenKind::number) token.preview = printable(text, kPreviewLength);
      pos_ = i;
      return true;
    }
    readLongToken(token);
    return true;
  }

 private:
  // The next byte of the current token, or false at a blank or the end.
  bool nextTokenByte(char& c) {
    if (pos_ == end_ && !refill()) return false;
    c = buffer_[pos_];
    if (isSpace(c)) return false;
    ++pos_;
    return true;
  }

  // A token that may be long or span blocks, judged as each byte arrives, so
  // that an endless token (a run of NUL bytes, of digits) ends the reading as
  // soon as it cannot be a number; only an endless run of leading zeros can
  // keep it waiting.  Once judged, only enough more of the token is read to
  // show the preview and that it is cut.
  void readLongToken(Token& token) {
    std::string raw;  // the first bytes, one more than the preview shows
    std::uint64_t magnitude = 0;
    int significant = 0;
    bool negative = false;
    bool sawDigit = false;
    bool first = true;
    token.kind = TokenKind::number;
    for (char c; token.kind == TokenKind::number && nextTokenByte(c); first = false) {
      if (raw.size() <= kPreviewLength) raw += c;
      const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
      if (first && (c == '+' || c == '-')) {
        negative = c == '-';
      } else if (digit > 9) {
        token.kind = TokenKind::notInteger;
      } else {
        sawDigit = true;
        if (magnitude != 0 || digit != 0) ++significant;
        if (significant > kMaxSignificantDigits)
          token.kind = TokenKind::outOfRange;
        else
          magnitude = magnitude * 10 + digit;
      }
    }
    if (token.kind == TokenKind::number) {
      if (!sawDigit) {
        token.kind = TokenKind::notInteger;
      } else if (magnitude > magnitudeLimit(negative)) {
        token.kind = TokenKind::outOfRange;
      } else {
        token.value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
        return;
      }
    }
    for (char c; raw.size() <= kPreviewLength && nextTokenByte(c);) raw += c;
    token.preview = printable(raw, kPreviewLength);
  }

  // Replaces the buffer, all of it read, with what the source has at hand.
  bool refill() {
    if (eof_) return false;
    pos_ = 0;
    end_ = fill_(buffer_.data(), buffer_.size());
    if (end_ == 0) eof_ = true;
    return end_ > 0;
  }

  Fill fill_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  std::int64_t line_ = 1;
};

std::string describeCoordinate(std::int64_t index, std::int64_t n) {
  const bool inLeft = index < 2 * n;
  const std::int64_t point = (index % (2 * n)) / 2;
  return std::string(index % 2 == 0 ? "x" : "y") + " of " + (inLeft ? "left" : "right") +
         " point " + std::to_string(point) + " (coordinate " + std::to_string(index + 1) +
         " of " + std::to_string(4 * n) + ")";
}

void requireNumber(const Token& token, const std::string& what) {
  const std::string where = "line " + std::to_string(token.line) + ": " + what;
  switch (token.kind) {
    case TokenKind::number:
      return;
    case TokenKind::notInteger:
      throw InputError(where + " is not a decimal integer: \"" + token.preview + "\"");
    case TokenKind::outOfRange:
      throw InputError(where + " is outside the signed 64-bit range: \"" + token.preview + "\"");
  }
}

// After the instance, in strict mode: every further token is refused, and
// the message counts the numbers up to the end of the input or up to the
// first token that is not one.
void rejectTrailing(Scanner& scanner, std::int64_t n) {
  Token token;
  if (!scanner.next(token)) return;
  const std::int64_t line = token.line;
  std::int64_t numbers = 0;
  std::string what;
  do {
    if (token.kind == TokenKind::notInteger) {
      what = "\"" + token.preview + "\"";
      break;
    }
    ++numbers;
  } while (scanner.next(token));
  const std::string counted = std::to_string(numbers) + (numbers == 1 ? " number" : " numbers");
  if (what.empty())
    what = counted;
  else if (numbers > 0)
    what = counted + " and " + what;
  throw InputError(what + " after the instance's last coordinate (line " + std::to_string(line) +
                   "); the count says n = " + std::to_string(n));
}

Instance readWith(Scanner::Fill fill, const ReadOptions& options) {
  if (options.progress) {
    fill = [inner = std::move(fill), &progress = options.progress, total = std::uint64_t{0}](
               char* out, std::size_t capacity) mutable {
      const std::size_t got = inner(out, capacity);
      total += got;
      progress(total);
      return got;
    };
  }
  Scanner scanner(std::move(fill));
  Token token;
  if (!scanner.next(token))
    throw InputError("the input is empty; expected the point count n first");
  requireNumber(token, "the point count");
  const std::int64_t n = token.value;
  const std::string where = "line " + std::to_string(token.line) + ": ";
  if (n < 1)
    throw InputError(where + "the point count must be at least 1, got " + std::to_string(n));
  if (n > std::numeric_limits<std::int64_t>::max() / 4)
    throw InputError(where + "the point count " + std::to_string(n) + " is too large");

  // Points are appended as they arrive, so a count that the input does not
  // back with numbers costs nothing.
  Instance instance;
  const std::int64_t total = 4 * n;
  Point point;
  for (std::int64_t index = 0; index < total; ++index) {
    if (!scanner.next(token))
      throw InputError("input ended after " + std::to_string(index) + " of " +
                       std::to_string(total) + " coordinates");
    if (token.kind != TokenKind::number) requireNumber(token, describeCoordinate(index, n));
    if (index % 2 == 0) {
      point.x = token.value;
    } else {
      point.y = token.value;
      (index < 2 * n ? instance.left : instance.right).push_back(point);
    }
  }
  if (options.strict) rejectTrailing(scanner, n);
  return instance;
}

}  // namespace

Instance readInstance(std::FILE* in, const ReadOptions& options) {
  const int fd = fileno(in);
  return readWith(
      [fd](char* out, std::size_t capacity) -> std::size_t {
        for (;;) {
          const ssize_t got = ::read(fd, out, capacity);
          if (got >= 0) return static_cast<std::size_t>(got);
          if (errno != EINTR)
            throw InputError(std::string("cannot read the input: ") + std::strerror(errno));
        }
      },
      options);
}

Instance readInstance(std::string_view text, const ReadOptions& options) {
  return readWith(
      [text](char* out, std::size_t capacity) mutable -> std::size_t {
        const std::size_t count = std::min(capacity, text.size());
        std::memcpy(out, text.data(), count);
        text.remove_prefix(count);
        return count;
      },
      options);
}

}  // namespace bottleneck_pairing
