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
  if (file == "-")
    throw UsageError(
        "--svg cannot draw to '-': standard output carries the answer "
        "(name a file, ./- for one called '-')");
  options.svgFile = file;
}

void setInputFile(Options& options, const std::string& file) {
  if (options.inputFile)
    throw UsageError("one input file at most, got " + quoted(*options.inputFile, 200) + " and " +
                     quoted(file, 200));
  if (file.empty()) throw UsageError("the input file name is empty");
  options.inputFile = file;
}

void setProgress(Options& options, ProgressMode mode) {
  if (options.progress != ProgressMode::automatic && options.progress != mode)
    throw UsageError("--progress and --quiet contradict each other");
  options.progress = mode;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& arguments) {
  const std::string svgWithName = "--svg=";
  Options options;
  bool operandsOnly = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (operandsOnly || argument == "-" || !argument.starts_with('-')) {
      setInputFile(options, argument);
    } else if (argument == "--") {
      operandsOnly = true;
    } else if (argument == "--help") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--pairs") {
      options.pairs = true;
    } else if (argument == "--certificate") {
      options.certificate = true;
    } else if (argument == "--strict") {
      options.strict = true;
    } else if (argument == "--progress") {
      setProgress(options, ProgressMode::on);
    } else if (argument == "--quiet") {
      setProgress(options, ProgressMode::off);
    } else if (argument == "--svg") {
      if (i + 1 == arguments.size()) throw UsageError("--svg needs a file name");
      const std::string& file = arguments[++i];
      if (file.starts_with('-') && file != "-")
        throw UsageError("--svg needs a file name, got " + quoted(file) +
                         " (write a name that starts with '-' as --svg=NAME)");
      setSvgFile(options, file);
    } else if (argument.starts_with(svgWithName)) {
      setSvgFile(options, argument.substr(svgWithName.size()));
    } else {
      throw UsageError("unknown argument " + quoted(argument));
    }
  }
  // "-" names standard input, which is also where the instance comes from
  // without an operand.
  if (options.inputFile == "-") options.inputFile.reset();
  return options;
}

}  // namespace bottleneck_pairing
