/*
 * Takes a run's converted pieces in order and decides where their escapes go. Deliver converts any
 * piece a worker could not, carrying the end state from piece to piece, then writes the escapes to
 * the output or, for -i and --check, feeds the file's bytes and the escapes to a ByteComparison.
 * With -i, the first difference makes StartReplacement open a new file holding the common prefix
 * and point output_ at it. Fail marks an input so that the rest of its pieces are skipped, and
 * Finish discards, settles a difference in length, or commits.
 */
#include "cli/piece_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "cli/formatted_text.h"
#include "cli/message_output.h"
#include "cli/translation.h"

namespace uescape::cli {
namespace {

std::string NameOf(const std::string& name) { return name == "-" ? _("standard input") : name; }

// Pieces of the file's start copied into the new file a quarter of a
// megabyte at a time.
constexpr std::size_t kCopyBytes = 256 << 10;

}  // namespace

void Convert(Piece& piece, PieceConverter& converter, PieceState start) {
  const std::size_t room = converter.OutputRoom(piece.size);
  // The buffer is kept from piece to piece and grown only when this piece needs more room than it
  // has.
  if (!piece.escapes || room > piece.escapesRoom) {
    piece.escapes = std::make_unique<char[]>(room);
    piece.escapesRoom = room;
  }
  const PieceResult result = converter.Convert(std::string_view(piece.input.get(), piece.size), start,
                                               piece.endsText, piece.escapes.get());
  piece.end = result.state;
  piece.malformedAt = result.malformedAt;
  piece.escapesLength = static_cast<std::size_t>(result.end - piece.escapes.get());
  piece.converted = true;
}

void Message(const std::string& text) {
  WriteMessage(text);
  std::fflush(stderr);
}

Writer::Writer(const Options& options, const std::vector<std::string>& names, Kind kind, Output* output,
               bool showProgress, std::optional<std::uint64_t> total)
    : options_(options), names_(names), kind_(kind), output_(output),
      converter_(options.mode),
      progress_(showProgress, total) {}

Writer::Writer(const Options& options, const std::vector<std::string>& names, Output& output, bool showProgress,
               std::optional<std::uint64_t> total)
    : Writer(options, names, Kind::kStream, &output, showProgress, total) {}

Writer::Writer(const Options& options, const std::vector<std::string>& names, bool replace, bool showProgress,
               std::optional<std::uint64_t> total)
    : Writer(options, names, replace ? Kind::kReplace : Kind::kCheck, nullptr, showProgress, total) {}

std::string Writer::InputName(const Piece& piece) const {
  return NameOf(names_.empty() ? "-" : names_[piece.inputIndex]);
}

void Writer::Deliver(Piece& piece) {
  // Progress counts every piece, including those skipped after a failure, so it reaches the total.
  done_ += piece.size;
  progress_.Update(done_);
  if (failedInput_ == piece.inputIndex) return;  // the rest of an input that failed
  if (!piece.readError.empty()) return Fail(piece.inputIndex, InputName(piece) + ": " + piece.readError);
  // A worker converts only pieces that start afresh; one that goes on from the piece before is
  // converted here, from the state carried_ holds.
  if (!piece.converted) Convert(piece, converter_, piece.startsText ? PieceState{} : carried_);
  carried_ = piece.end;
  if (kind_ != Kind::kStream && !changed_) {
    // Taken before this piece is fed: the conversion bytes already beyond the file, which
    // StartReplacement writes after the common prefix.
    const std::string unmatched = comparison_.SecondAhead();  // a few bytes at most, as a rule
    comparison_.First(piece.input.get(), piece.size);
    comparison_.Second(piece.escapes.get(), piece.escapesLength);
    if (comparison_.differ()) {
      changed_ = true;
      if (kind_ == Kind::kReplace && !StartReplacement(piece.inputIndex, converted_, unmatched)) return;
    }
  }
  converted_ += piece.escapesLength;
  if (output_ && !output_->Write(piece.escapes.get(), piece.escapesLength)) {
    if (kind_ == Kind::kStream) WriteFailed();
    const int error = errno;
    replacement_->Discard();
    output_ = nullptr;
    return Fail(piece.inputIndex, InputName(piece) + ": " + ErrorText(error));
  }
  if (piece.malformedAt) {
    // Counted from the input's start: a piece at offset 524288 malformed at 3 reports byte 524291,
    // after its escapes were already written.
    const std::int64_t at = static_cast<std::int64_t>(piece.offset) + *piece.malformedAt;
    const std::string where = std::to_string(at);
    Fail(piece.inputIndex,
         InputName(piece) + ": " +
             Formatted(options_.mode.from() == Encoding::kUtf8
                           ? _("not UTF-8 at byte %s (counted from 0); -f gbk reads code page 936")
                           : _("not code page 936 at byte %s (counted from 0)"),
                       where.c_str()));
  }
}

bool Writer::StartReplacement(std::size_t input, std::uint64_t converted, const std::string& unmatched) {
  // The conversion so far, less what it holds beyond the file, equals the file's prefix: 10 bytes
  // converted with 2 ahead means 8 bytes copied from the file, then those 2.
  const std::uint64_t same = converted - unmatched.size();
  const std::string& name = names_[input];
  std::string error;
  if (std::optional<Output> output = Output::Into(name, error, true)) replacement_.emplace(std::move(*output));
  std::optional<InputFile> original;
  if (replacement_) original = InputFile::Open(name, error);
  std::unique_ptr<char[]> buffer;
  for (std::uint64_t left = same; original && left > 0;) {
    if (!buffer) buffer = std::make_unique<char[]>(kCopyBytes);
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, kCopyBytes));
    // A read of 0 before `left` reaches 0 means the file is shorter than what was compared, and is
    // reported as EIO.
    const std::ptrdiff_t count = original->Read(buffer.get(), wanted);
    if (count <= 0 || !replacement_->Write(buffer.get(), static_cast<std::size_t>(count))) {
      error = ErrorText(count == 0 ? EIO : errno);
      original.reset();
      break;
    }
    left -= static_cast<std::uint64_t>(count);
  }
  if (original && !replacement_->Write(unmatched.data(), unmatched.size())) {
    error = ErrorText(errno);
    original.reset();
  }
  // No original here covers every failure: the new file not made, the file not opened, or a copy
  // or the last write failed.
  if (!original) {
    if (replacement_) replacement_->Discard();
    Fail(input, NameOf(name) + ": " + error);
    return false;
  }
  output_ = &*replacement_;
  return true;
}

int Writer::Finish() {
  progress_.Clear();
  if (failed_) {
    if (output_) output_->Discard();  // a file named with -o or -i stays as it was
    return 1;
  }
  // Equal so far but Same() false means one side ran on past the other; with -i the new file gets
  // the common part and the conversion's extra bytes.
  if (kind_ != Kind::kStream && !changed_ && !comparison_.Same()) {
    // One ended before the other, the same up to there.
    changed_ = true;
    // Input 0, since -i and --check take one file.
    if (kind_ == Kind::kReplace && !StartReplacement(0, converted_, comparison_.SecondAhead())) return 1;
  }
  if (!output_) return 0;  // --check, or a file that -i leaves as it is
  std::string error;
  if (!output_->Commit(error)) {
    Message(output_->name() + ": " + error);
    return 1;
  }
  return 0;
}

void Writer::Fail(std::size_t input, const std::string& message) {
  progress_.Clear();
  Message(message);
  failed_ = true;
  failedInput_ = input;
}

// Nothing more can be written: the run ends here, at once, whatever the
// other threads are doing (one may be waiting on a terminal).
void Writer::WriteFailed() {
  // Read first, before clearing the line writes to standard error.
  const int error = errno;
  progress_.Clear();
  if (!output_->ReaderHasGone(error)) Message(output_->name() + ": " + ErrorText(error));
  output_->Discard();
  std::fflush(stderr);
  // _Exit runs no destructors or atexit handlers, so the other threads are not waited for.
  std::_Exit(1);
}

}  // namespace uescape::cli
