// What becomes of a run's converted pieces, taken in order: written to the
// output (standard output or -o's target), or, for -i and --check, laid
// beside the file they came from to see whether the conversion changes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/byte_comparison.h"
#include "cli/byte_files.h"
#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/text_reader.h"

namespace uescape::cli {

// Converts `piece` with `converter`, from `start`.
void Convert(Piece& piece, PieceConverter& converter, PieceState start);

// One line on standard error, "uescape-cli: " first.
void Message(const std::string& text);

class Writer {
 public:
  // Every input's escapes, one after another, into `output`. A write that
  // fails ends the program at once: nothing after it can be written.
  Writer(const Options& options, const std::vector<std::string>& names, Output& output, bool showProgress,
         std::optional<std::uint64_t> total);
  // The one file `name`, with -i (`replace`) or --check: its conversion is
  // compared with its bytes as it goes, and only where they differ (-i) is
  // a new file written, starting with the bytes they had in common. A
  // failure, the disk's included, ends this file alone.
  Writer(const Options& options, const std::vector<std::string>& names, bool replace, bool showProgress,
         std::optional<std::uint64_t> total);

  // Converts `piece` first where no worker has, from where the piece
  // before it ended.
  void Deliver(Piece& piece);
  // 0, or 1 with its message written.
  int Finish();

  // With -i or --check: whether the conversion differs from the file.
  bool changed() const { return changed_; }

  PieceConverter& converter() { return converter_; }

 private:
  enum class Kind { kStream, kReplace, kCheck };
  Writer(const Options& options, const std::vector<std::string>& names, Kind kind, Output* output,
         bool showProgress, std::optional<std::uint64_t> total);

  // For messages: the input's name, or "standard input".
  std::string InputName(const Piece& piece) const;
  void Fail(std::size_t input, const std::string& message);
  // From the first difference, after `converted` bytes of conversion: the
  // new file, and in it the bytes of the file that the conversion gave
  // back as they were, then what it brought beyond them (`unmatched`).
  bool StartReplacement(std::size_t input, std::uint64_t converted, const std::string& unmatched);
  [[noreturn]] void WriteFailed();

  const Options& options_;
  const std::vector<std::string>& names_;
  Kind kind_;
  Output* output_;                     // where the escapes go, once there is somewhere
  std::optional<Output> replacement_;  // -i's new file
  PieceConverter converter_;
  ProgressLine progress_;
  PieceState carried_;
  ByteComparison comparison_;  // -i and --check: the file and its conversion
  std::uint64_t converted_ = 0;  // bytes of conversion so far
  std::uint64_t done_ = 0;
  bool failed_ = false;
  bool changed_ = false;
  std::size_t failedInput_ = static_cast<std::size_t>(-1);
};

}  // namespace uescape::cli
