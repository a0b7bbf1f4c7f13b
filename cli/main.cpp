// uescape-cli: the conversion as a filter, for files and pipelines.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/byte_files.h"
#include "cli/conversion_run.h"
#include "cli/options.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

int Run(const std::vector<std::string>& arguments) {
  using namespace uescape::cli;
  UseBinaryStandardStreams();
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (parsed.done) {
    if (parsed.status == 0) {
      std::fputs(parsed.text.c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "uescape-cli: %s\n", parsed.text.c_str());
    return parsed.status;
  }
  return RunConversion(parsed.options);
}

}  // namespace

#ifdef _WIN32
// The arguments as the system holds them, in UTF-16, so that a file name
// of any script reaches the program whatever the system's code page.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    const int needed = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(static_cast<std::size_t>(needed > 0 ? needed : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, argument.data(), needed, nullptr, nullptr);
    argument.resize(argument.size() - 1);
    arguments.push_back(argument);
  }
  return Run(arguments);
}
#else
int main(int argc, char** argv) { return Run(std::vector<std::string>(argv, argv + argc)); }
#endif
