#include "cli/file_updates.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/byte_files.h"
#include "cli/formatted_text.h"
#include "cli/out_of_memory.h"
#include "cli/output_target.h"
#include "cli/piece_pipeline.h"
#include "cli/piece_writer.h"
#include "cli/translation.h"

namespace uescape::cli {
namespace {

// A file of up to this many bytes is converted whole on one thread: in a
// tree of resource files, the threads then take a file each.
constexpr std::uint64_t kOneThreadBytes = 4 * kPieceBytes;

enum class Outcome : unsigned char { kSame, kChanged, kFailed };

// A device, a FIFO, a process's descriptor: what -o would write in place.
bool WrittenInPlace(const std::string& name) {
  std::string error;
  const std::optional<OutputTarget> target = FindOutputTarget(name, error);
  return target && target->inPlace;
}

// The message for memory that runs out names one file; threads that take
// files side by side name theirs in turn.
std::mutex namingInput;

class FileUpdates {
 public:
  FileUpdates(const Options& options, unsigned threads)
      : options_(options), threads_(threads), outcomes_(options.files.size(), Outcome::kSame) {}

  int Run() {
    std::vector<std::size_t> large;
    for (std::size_t i = 0; i < options_.files.size(); ++i) {
      const std::string& name = options_.files[i];
      if (options_.inPlace && WrittenInPlace(name)) {
        // Nothing to replace: a FIFO's or a device's bytes, once read, are
        // gone, and a file named by a descriptor would be cut while read.
        Message(Formatted(_("%s: not a regular file; -i replaces regular files only"), name.c_str()));
        outcomes_[i] = Outcome::kFailed;
        continue;
      }
      const std::optional<std::uint64_t> size = FileSize(name);
      if (size && *size <= kOneThreadBytes) {
        small_.push_back(i);
      } else {
        large.push_back(i);
      }
    }
    RunSmallFiles();
    for (std::size_t i : large) Update(i, threads_, StandardErrorIsTerminal());
    int status = 0;
    for (std::size_t i = 0; i < outcomes_.size(); ++i) {
      if (outcomes_[i] == Outcome::kFailed) status = 1;
      if (options_.check && outcomes_[i] == Outcome::kChanged) {
        std::printf("%s\n", options_.files[i].c_str());
        status = 1;
      }
    }
    return std::fflush(stdout) == 0 ? status : 1;
  }

 private:
  void Update(std::size_t index, unsigned threads, bool showProgress) {
    const std::vector<std::string> names{options_.files[index]};
    {
      std::lock_guard lock(namingInput);
      NameInputForMemoryMessage(names.front());
    }
    Writer writer(options_, names, options_.inPlace, showProgress, FileSize(names.front()));
    const int status = ConvertOnThreads(options_, names, threads, writer);
    outcomes_[index] = status != 0 ? Outcome::kFailed : writer.changed() ? Outcome::kChanged : Outcome::kSame;
  }

  void TakeSmallFiles() {
    for (std::size_t next; (next = next_.fetch_add(1)) < small_.size();) Update(small_[next], 1, false);
  }

  // A thread that cannot start is done without, down to this one.
  void RunSmallFiles() {
    std::vector<std::thread> threads;
    const unsigned wanted = static_cast<unsigned>(std::min<std::size_t>(threads_, small_.size()));
    for (unsigned i = 1; i < wanted; ++i) {
      try {
        threads.emplace_back([this] { TakeSmallFiles(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    TakeSmallFiles();
    for (std::thread& thread : threads) thread.join();
  }

  const Options& options_;
  unsigned threads_;
  std::vector<Outcome> outcomes_;  // each written by the one thread that takes its file
  std::vector<std::size_t> small_;
  std::atomic<std::size_t> next_{0};
};

}  // namespace

int UpdateFiles(const Options& options, unsigned threads) { return FileUpdates(options, threads).Run(); }

}  // namespace uescape::cli
