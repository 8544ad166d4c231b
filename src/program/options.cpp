#include "options.hpp"

#include "printable.hpp"

namespace bottleneck_pairing {

std::string quoted(const std::string& text, std::size_t shown) {
  std::string out = "'";
  out += printable(text, shown);
  out += '\'';
  return out;
}

namespace {

void setSvgFile(Options& options, const std::string& file) {
  if (options.svgFile) throw UsageError("--svg given twice");
  if (file.empty()) throw UsageError("--svg needs a file name");
  options.svgFile = file;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& arguments) {
  const std::string svgWithName = "--svg=";
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--pairs") {
      options.pairs = true;
    } else if (argument == "--certificate") {
      options.certificate = true;
    } else if (argument == "--svg") {
      if (i + 1 == arguments.size()) throw UsageError("--svg needs a file name");
      const std::string& file = arguments[++i];
      if (file.starts_with('-'))
        throw UsageError("--svg needs a file name, got " + quoted(file) +
                         " (write a name that starts with '-' as --svg=NAME)");
      setSvgFile(options, file);
    } else if (argument.starts_with(svgWithName)) {
      setSvgFile(options, argument.substr(svgWithName.size()));
    } else {
      throw UsageError("unknown argument " + quoted(argument));
    }
  }
  return options;
}

}  // namespace bottleneck_pairing
