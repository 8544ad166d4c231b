// Calls the shared library built over the installed archive.
#include <cstdint>
#include <cstdio>

extern "C" std::int64_t binding_worked_example();

int main() {
  const std::int64_t squared = binding_worked_example();
  if (squared != 81) {
    std::fprintf(stderr, "binding_user: squared %lld, not 81\n", static_cast<long long>(squared));
    return 1;
  }
  std::puts("binding_user: the shared library solved the worked example");
  return 0;
}
