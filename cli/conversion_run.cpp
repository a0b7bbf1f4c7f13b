/*
 * Sets the thread count and hands runs with -i or a check to UpdateFiles. Otherwise it opens the
 * output (standard output where none is named) and converts every input on the threads through one
 * Writer, which is given the inputs' total size.
 */
#include "cli/conversion_run.h"

#include <algorithm>
#include <thread>

#include "cli/byte_files.h"
#include "cli/file_updates.h"
#include "cli/out_of_memory.h"
#include "cli/piece_pipeline.h"
#include "cli/piece_writer.h"

namespace uescape::cli {
namespace {

std::optional<std::uint64_t> TotalSize(const std::vector<std::string>& names) {
  std::uint64_t total = 0;
  // No names means standard input alone, as "-". Any input without a known size, such as a pipe,
  // makes the total unknown.
  for (const std::string& name : names.empty() ? std::vector<std::string>{"-"} : names) {
    const std::optional<std::uint64_t> size = name == "-" ? InputFile().Size() : FileSize(name);
    if (!size) return std::nullopt;
    total += *size;
  }
  return total;
}

}  // namespace

int RunConversion(const Options& options) {
  unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
  // hardware_concurrency may itself return 0, so the count is clamped to between 1 and
  // kMostThreads.
  threads = std::clamp(threads, 1u, kMostThreads);
  if (options.inPlace || options.check) return UpdateFiles(options, threads);
  NameInputForMemoryMessage(options.files.empty() ? "-" : options.files.front());
  std::string error;
  std::optional<Output> output = options.output.empty() ? std::optional<Output>(std::in_place)
                                                        : Output::Into(options.output, error);
  if (!output) {
    Message(options.output + ": " + error);
    return 1;
  }
  Writer writer(options, options.files, *output, StandardErrorIsTerminal(), TotalSize(options.files));
  return ConvertOnThreads(options, options.files, threads, writer);
}

}  // namespace uescape::cli
