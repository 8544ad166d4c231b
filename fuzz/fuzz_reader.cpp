// Fuzz target: arbitrary bytes as the text of an instance.
//
// readInstance must either return a valid instance or throw one InputError
// (anything else escapes and crashes the run), and must agree with an
// independent reading of the same rules: split at white space, take the count
// and 4n numbers of the form [+-]?[0-9]+ within 64 bits, ignore the rest.
// The error must name the line and the coordinate where that reading fails,
// and end with the first characters of a bad token, on one printable line.  A valid instance printed back as text reads the
// same.  For some of the inputs the text is also read again behind about a
// megabyte of blanks, so that it straddles the reader's block boundary at a
// point chosen by the input; blanks change nothing, so the outcome must be
// identical, error message and all.
// Cost per input: linear in its length, plus the reader's 1 MiB block per
// read (two or three reads).
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/reader.hpp"
#include "text_fault.hpp"

namespace {

using bottleneck_pairing::Instance;
using bottleneck_pairing::InputError;
using bottleneck_pairing::kReadBlockSize;
using bottleneck_pairing::Point;
using bottleneck_pairing::readInstance;

constexpr std::uint64_t kPaddedShare = 64;

// Either the instance or the error message.
struct Outcome {
  std::optional<Instance> instance;
  std::string error;
};

Outcome readOutcome(std::string_view text) {
  try {
    return {readInstance(text), ""};
  } catch (const InputError& error) {
    return {std::nullopt, error.what()};
  }
}

bool sameInstance(const Instance& a, const Instance& b) {
  return a.left == b.left && a.right == b.right;
}

// The independent reading: the instance, or what the message must start
// with and contain.
struct Expected {
  std::optional<Instance> instance;
  std::string start;
  std::string phrase;
};

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

enum class Number { ok, notInteger, outOfRange };

// A token is judged by the first character that settles it: one that is not
// a digit makes it not an integer, a twentieth digit after the leading zeros
// puts it out of range (2^63 has 19), whatever comes after.
Number parse(std::string_view token, std::int64_t& value) {
  std::string_view digits = token;
  if (digits[0] == '+' || digits[0] == '-') digits.remove_prefix(1);
  if (digits.empty()) return Number::notInteger;
  const std::size_t firstSignificant = std::min(digits.find_first_not_of('0'), digits.size());
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') return Number::notInteger;
    if (i >= firstSignificant + 19) return Number::outOfRange;
  }
  // from_chars takes a leading '-' but not a '+'.
  const std::string_view number = token[0] == '+' ? digits : token;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) return Number::outOfRange;
  if (result.ec != std::errc{} || result.ptr != number.data() + number.size())
    return Number::notInteger;
  return Number::ok;
}

// The end of the message about a bad token: what is wrong with it, then its
// first 24 characters, unprintable ones as '?', and "..." when it is longer.
std::string phraseOf(Number number, std::string_view token) {
  std::string phrase = number == Number::notInteger ? "is not a decimal integer: \""
                                                    : "is outside the signed 64-bit range: \"";
  for (const char c : token.substr(0, 24)) phrase += c >= ' ' && c <= '~' ? c : '?';
  return phrase + (token.size() > 24 ? "...\"" : "\"");
}

Expected expect(std::string_view text) {
  std::size_t position = 0;
  std::int64_t line = 1;
  // The next token and its line, or an empty view at the end.
  const auto next = [&]() -> std::string_view {
    while (position < text.size() && isBlank(text[position]))
      line += text[position++] == '\n' ? 1 : 0;
    const std::size_t start = position;
    while (position < text.size() && !isBlank(text[position])) ++position;
    return text.substr(start, position - start);
  };
  std::string_view token = next();
  if (token.empty()) return {std::nullopt, "", "the input is empty"};
  const std::string where = "line " + std::to_string(line) + ": ";
  std::int64_t n = 0;
  if (const Number kind = parse(token, n); kind != Number::ok)
    return {std::nullopt, where + "the point count ", phraseOf(kind, token)};
  if (n < 1) return {std::nullopt, where + "the point count must be at least 1", ""};
  if (n > std::numeric_limits<std::int64_t>::max() / 4)
    return {std::nullopt, where + "the point count " + std::to_string(n) + " is too large", ""};
  Instance instance;
  std::int64_t x = 0;
  for (std::int64_t index = 0; index < 4 * n; ++index) {
    token = next();
    if (token.empty())
      return {std::nullopt,
              "input ended after " + std::to_string(index) + " of " + std::to_string(4 * n) +
                  " coordinates",
              ""};
    std::int64_t value = 0;
    if (const Number kind = parse(token, value); kind != Number::ok)
      return {std::nullopt, "line " + std::to_string(line) + ": ",
              "(coordinate " + std::to_string(index + 1) + " of " + std::to_string(4 * n) +
                  ") " + phraseOf(kind, token)};
    if (index % 2 == 0)
      x = value;
    else
      (index < 2 * n ? instance.left : instance.right).push_back({x, value});
  }
  return {instance, "", ""};
}

std::string textOf(const Instance& instance) {
  std::string text = std::to_string(instance.left.size()) + "\n";
  for (const auto* set : {&instance.left, &instance.right})
    for (const Point& p : *set) text += std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Outcome got = readOutcome(text);
  const Expected expected = expect(text);

  if (got.instance) {
    const Instance& instance = *got.instance;
    if (instance.left.empty() || instance.left.size() != instance.right.size())
      fault(text, "read " + std::to_string(instance.left.size()) + " left and " +
                      std::to_string(instance.right.size()) + " right points");
    if (!expected.instance) fault(text, "read an instance from an invalid input");
    if (!sameInstance(instance, *expected.instance)) fault(text, "read other points");
    const Outcome again = readOutcome(textOf(instance));
    if (!again.instance || !sameInstance(instance, *again.instance))
      fault(text, "the instance printed back reads differently: " + again.error);
  } else {
    if (expected.instance) fault(text, "refused a valid input: " + got.error);
    for (const char c : got.error)
      if (c < ' ' || c > '~') fault(text, "the message is not one printable line: " + got.error);
    if (got.error.rfind(expected.start, 0) != 0 ||
        got.error.find(expected.phrase) == std::string::npos)
      fault(text, "the message \"" + got.error + "\" should start with \"" + expected.start +
                      "\" and contain \"" + expected.phrase + "\"");
    if (!expected.phrase.empty() && expected.phrase.back() == '"' &&
        got.error.size() - got.error.rfind(expected.phrase) != expected.phrase.size())
      fault(text, "the message \"" + got.error + "\" should end with " + expected.phrase);
  }

  // Scanning the megabyte of blanks costs some thirty times a whole short
  // run, so only one input in kPaddedShare takes this path.
  std::uint64_t hash = 0;
  for (const char c : text) hash = hash * 31 + static_cast<unsigned char>(c);
  if (hash % kPaddedShare == 0) {
    const std::size_t split = static_cast<std::size_t>(hash / kPaddedShare % (size + 1));
    const std::string padded = std::string(kReadBlockSize - split, ' ') + std::string(text);
    const Outcome shifted = readOutcome(padded);
    const bool same = got.instance ? shifted.instance && sameInstance(*got.instance, *shifted.instance)
                                   : !shifted.instance && shifted.error == got.error;
    if (!same)
      fault(text, "reads differently when byte " + std::to_string(split) +
                      " starts a new block: " + shifted.error);
  }
  return 0;
}
