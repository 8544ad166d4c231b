// bottleneck-pairing: reads two sets of n integer points from standard input
// and prints the largest achievable shortest pair distance over all
// one-to-one pairings of the first set with the second; on request also the
// pairing, the certificate that proves it optimal, and a picture of both.
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "bottleneck_pairing/bottleneck_pairing.hpp"
#include "options.hpp"
#include "output.hpp"
#include "reader.hpp"
#include "svg.hpp"
#include "write_file.hpp"

#ifndef BOTTLENECK_PAIRING_VERSION
#define BOTTLENECK_PAIRING_VERSION "unknown"
#endif

namespace {

using namespace bottleneck_pairing;

// Exit statuses.  Status 1 is every failure of a run that its input or its
// surroundings cause: input that is not a valid instance, output or a
// picture that cannot be written, memory that runs out for the instance.
constexpr int kRunFailed = 1;
constexpr int kUsageError = 2;
constexpr int kInternalError = 3;

constexpr const char* kHelp =
    "Usage: bottleneck-pairing [--pairs] [--certificate] [--svg FILE] < INPUT\n"
    "       bottleneck-pairing --help | --version\n"
    "\n"
    "Reads from standard input a count n, then the n points of the first set,\n"
    "then the n points of the second, each point as two integer coordinates\n"
    "x y, all separated by white space. Pairs every point of the first set with\n"
    "its own point of the second so that the shortest pair distance is as long\n"
    "as possible, and prints that distance with nine digits after the decimal\n"
    "point.\n"
    "\n"
    "Options, in any order:\n"
    "  --pairs        after the distance, print n lines \"i j\": left point i,\n"
    "                 in ascending order, is paired with right point j\n"
    "                 (points are numbered from 0 in the order read)\n"
    "  --certificate  then print the lines \"left: ...\" and \"right: ...\":\n"
    "                 n + 1 points in all, each listed left point within the\n"
    "                 distance of each listed right one, so that no pairing\n"
    "                 does better\n"
    "  --svg FILE     also draw the points, the pairs and the certificate as an\n"
    "                 SVG picture in FILE; a name that starts with '-' goes as\n"
    "                 --svg=FILE. The picture is written before anything is\n"
    "                 printed, and when it cannot be, nothing is printed\n"
    "  --help         print this help and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "Exit status: 0 on success; 1 for invalid input, or when the output or the\n"
    "picture cannot be written; 2 for a usage error; 3 for an internal error.\n";

int fail(int status, const std::string& message) {
  std::fprintf(stderr, "bottleneck-pairing: %s\n", message.c_str());
  return status;
}

int writeOut(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    return fail(kRunFailed, std::string("cannot write the output: ") + std::strerror(errno));
  return 0;
}

int run(const Options& options) {
  const Instance instance = readInstance(stdin);
  const Pairing pairing = solve(instance.left, instance.right);
  std::string text = formatAnswer(pairing.squared);
  if (options.pairs) text += formatPairs(pairing.partner);
  if (options.certificate || options.svgFile) {
    const Certificate certificate = certify(instance.left, instance.right, pairing);
    if (options.certificate) text += formatCertificate(certificate);
    // The picture is written first: when it fails, nothing is printed.
    if (options.svgFile) {
      try {
        writeFile(*options.svgFile, svgPicture(instance.left, instance.right, pairing, certificate));
      } catch (const WriteError& error) {
        return fail(kRunFailed,
                    "cannot write " + quoted(*options.svgFile, 200) + ": " + error.what());
      }
    }
  }
  return writeOut(text);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& error) {
    return fail(kUsageError, std::string(error.what()) + "; see 'bottleneck-pairing --help'");
  }
  if (options.help) return writeOut(kHelp);
  if (options.version)
    return writeOut(std::string("bottleneck-pairing ") + BOTTLENECK_PAIRING_VERSION + "\n");
  try {
    return run(options);
  } catch (const InputError& error) {
    return fail(kRunFailed, error.what());
  } catch (const InvalidInstance& error) {
    return fail(kRunFailed, error.what());
  } catch (const std::bad_alloc&) {
    return fail(kRunFailed, "out of memory for this instance");
  } catch (const std::exception& error) {
    // Only a fault of this program gets here; say so rather than crash.
    return fail(kInternalError, std::string("internal error: ") + error.what());
  }
}
