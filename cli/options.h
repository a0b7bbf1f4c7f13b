// The command line: uescape-cli [OPTION...] [FILE...]
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/text_pieces.h"

namespace uescape::cli {

struct Options {
  // What the conversion reads and writes: -f, --escapes, --lines, --decode
  // and -t.
  ConversionMode mode = ConversionMode::WindowEscapes(Encoding::kUtf8);
  std::string output;               // empty: standard output
  // -i: each FILE replaced by its conversion, where that differs.
  bool inPlace = false;
  // --check: each FILE whose conversion differs listed, nothing written.
  bool check = false;
  std::vector<std::string> files;   // empty: standard input; "-" is standard input too
  unsigned threads = 0;             // 0: one for each processor
};

struct ParsedCommandLine {
  // Set when the program ends here: with --help or --version (status 0,
  // `text` for standard output) or a usage error (status 2, `text` the
  // one-line message for standard error).
  bool done = false;
  int status = 0;
  std::string text;
  Options options;
};

// `arguments` are UTF-8, the program's name first.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace uescape::cli
