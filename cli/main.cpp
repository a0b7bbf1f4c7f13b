// uescape-cli: the conversion as a filter, for files and pipelines.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/byte_files.h"
#include "cli/conversion_run.h"
#include "cli/message_output.h"
#include "cli/options.h"
#include "cli/out_of_memory.h"
#include "cli/simd_report.h"
#include "cli/translation.h"
#include "cli/utf16.h"

namespace {

int Run(const std::vector<std::string>& arguments) {
  using namespace uescape::cli;
  UseBinaryStandardStreams();
  if (const std::optional<std::string> misnamed = SimdTargetError()) {
    std::fprintf(stderr, "uescape-cli: %s\n", misnamed->c_str());
    return 2;
  }
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (parsed.done) {
    if (parsed.status == 0) {
      WriteText(stdout, parsed.text);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    WriteMessage(parsed.text);
    return parsed.status;
  }
  return RunConversion(parsed.options);
}

}  // namespace

#ifdef _WIN32
// The arguments as the system holds them, in UTF-16, so that a file name
// of any script reaches the program whatever the system's code page.
int wmain(int argc, wchar_t** argv) {
  uescape::cli::EndRunWhenMemoryRunsOut();
  uescape::cli::StartTranslation();
  uescape::cli::TranslateMemoryMessage();
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(uescape::cli::Utf8(argv[i]));
  return Run(arguments);
}
#else
int main(int argc, char** argv) {
  uescape::cli::EndRunWhenMemoryRunsOut();
  uescape::cli::StartTranslation();
  uescape::cli::TranslateMemoryMessage();
  return Run(std::vector<std::string>(argv, argv + argc));
}
#endif
