// How a text fuzzer reports a fault: what went wrong and the input, escaped
// and cut to its first 400 bytes, on standard error; then abort, which
// libFuzzer records as a crash with the input saved.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

[[noreturn]] inline void fault(std::string_view text, const std::string& what) {
  std::fprintf(stderr, "fault: %s\ninput (%zu bytes): \"", what.c_str(), text.size());
  for (const char c : text.substr(0, 400)) {
    if (c >= ' ' && c <= '~' && c != '"' && c != '\\')
      std::fputc(c, stderr);
    else
      std::fprintf(stderr, "\\x%02x", static_cast<unsigned char>(c));
  }
  std::fprintf(stderr, "\"%s\n", text.size() > 400 ? "..." : "");
  std::abort();
}
