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

// Parses [+-]?[0-9]+ into a signed 64-bit value.  Every character is looked
// at, so "99999999999999999999x" is not an integer rather than out of range.
TokenKind parseInteger(std::string_view text, std::int64_t& value) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) i = 1;
  if (i == text.size()) return TokenKind::notInteger;
  std::uint64_t magnitude = 0;
  bool overflow = false;
  // Up to 18 digits cannot overflow: the common case needs no checks.
  if (text.size() - i <= 18) {
    for (; i < text.size(); ++i) {
      const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
      if (digit > 9) return TokenKind::notInteger;
      magnitude = magnitude * 10 + digit;
    }
  }
  for (; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit > 9) return TokenKind::notInteger;
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
      overflow = true;
    if (!overflow) magnitude = magnitude * 10 + digit;
  }
  const std::uint64_t limit =
      std::uint64_t{std::numeric_limits<std::int64_t>::max()} + (negative ? 1 : 0);
  if (overflow || magnitude > limit) return TokenKind::outOfRange;
  value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
  return TokenKind::number;
}

// Splits a byte source into whitespace-separated tokens, counting lines.
class Scanner {
 public:
  using Fill = std::function<std::size_t(char*, std::size_t)>;

  explicit Scanner(Fill fill) : fill_(std::move(fill)), buffer_(kReadBlockSize) {}

  // The next token, or false at the end of the input.
  bool next(Token& token) {
    for (;;) {
      while (pos_ < end_ && isSpace(buffer_[pos_])) {
        line_ += buffer_[pos_] == '\n' ? 1 : 0;
        ++pos_;
      }
      if (pos_ < end_) break;
      if (!refill()) return false;
    }
    while (end_ - pos_ < kReadLookahead && refill()) {
    }
    token.line = line_;
    const std::size_t stop = std::min(end_, pos_ + kReadLookahead);
    std::size_t i = pos_;
    while (i < stop && !isSpace(buffer_[i])) ++i;
    // Without a delimiter inside the window the token may go on past it, and
    // past the buffered bytes unless the input has ended there.
    if (i < stop || (eof_ && i == end_)) {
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
  // A token of kReadLookahead characters or more, which may span many blocks.
  // Only a bounded digest is kept: the sign and the digits after any leading
  // zeros (enough to tell an in-range value from an out-of-range one), and
  // whether every character was a digit.  Of the raw text, one character
  // more than the preview shows is kept, so that the preview says it is cut.
  void readLongToken(Token& token) {
    std::string digest;
    std::string raw;
    bool digitsOnly = true;
    bool sawDigit = false;
    bool first = true;
    for (;;) {
      if (pos_ == end_ && !refill()) break;
      const char c = buffer_[pos_];
      if (isSpace(c)) break;
      ++pos_;
      if (raw.size() <= kPreviewLength) raw += c;
      if (first && (c == '+' || c == '-')) {
        digest += c;
      } else if (c >= '0' && c <= '9') {
        sawDigit = true;
        const bool leadingZero = c == '0' && (digest.empty() || digest == "+" || digest == "-");
        if (!leadingZero && digest.size() < kPreviewLength) digest += c;
      } else {
        digitsOnly = false;
      }
      first = false;
    }
    if (!digitsOnly || !sawDigit) {
      token.kind = TokenKind::notInteger;
    } else {
      if (digest.empty() || digest == "+" || digest == "-") digest += '0';
      token.kind = parseInteger(digest, token.value);
    }
    if (token.kind != TokenKind::number) token.preview = printable(raw, kPreviewLength);
  }

  // Moves the unread bytes to the front and appends what the source has.
  bool refill() {
    if (eof_) return false;
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    const std::size_t got = fill_(buffer_.data() + end_, buffer_.size() - end_);
    if (got == 0) eof_ = true;
    end_ += got;
    return got > 0;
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

Instance readWith(Scanner::Fill fill) {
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
  return instance;
}

}  // namespace

Instance readInstance(std::FILE* in) {
  const int fd = fileno(in);
  return readWith([fd](char* out, std::size_t capacity) -> std::size_t {
    for (;;) {
      const ssize_t got = ::read(fd, out, capacity);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR)
        throw InputError(std::string("cannot read the input: ") + std::strerror(errno));
    }
  });
}

Instance readInstance(std::string_view text) {
  return readWith([text](char* out, std::size_t capacity) mutable -> std::size_t {
    const std::size_t count = std::min(capacity, text.size());
    std::memcpy(out, text.data(), count);
    text.remove_prefix(count);
    return count;
  });
}

}  // namespace bottleneck_pairing
