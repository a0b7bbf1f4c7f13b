#include "cli/conversion_run.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/byte_files.h"
#include "cli/message_format.h"
#include "cli/message_output.h"
#include "cli/out_of_memory.h"
#include "cli/progress_line.h"
#include "cli/text_reader.h"
#include "cli/translation.h"

namespace uescape::cli {
namespace {

// Pieces of a quarter of a megabyte: their escapes (at most six bytes for
// each byte, and a line feed for each with --lines) stay in the
// processor's caches. At the most, a piece in flight holds 2 MiB (its
// bytes and the room for its escapes) and a thread 0.5 MiB (a UTF-8 piece
// in code page 936): 20 pieces and 16 threads stay under 50 MiB, and the
// program under 64 MiB, whatever the input and the machine.
constexpr std::size_t kPieceBytes = 256 << 10;
constexpr unsigned kMostThreads = 16;
constexpr std::size_t kMostPiecesInFlight = 20;

void Message(const std::string& text) {
  WriteText(stderr, "uescape-cli: " + text + "\n");
  std::fflush(stderr);
}

std::string NameOf(const std::string& name) { return name == "-" ? _("standard input") : name; }

void Convert(Piece& piece, PieceConverter& converter, PieceState start) {
  const std::size_t room = converter.OutputRoom(piece.size);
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

// Writes the pieces in order and says what went wrong, input by input.
class Writer {
 public:
  Writer(const Options& options, Output& output, std::optional<std::uint64_t> total)
      : options_(options), output_(output), converter_(options.encoding, options.lines, options.decodeTo, options.escapes),
        progress_(StandardErrorIsTerminal(), total) {}

  // Converts `piece` first where no worker has, from where the piece
  // before it ended.
  void Deliver(Piece& piece) {
    done_ += piece.size;
    progress_.Update(done_);
    if (failedInput_ == piece.inputIndex) return;  // the rest of an input that failed
    if (!piece.readError.empty()) return Fail(piece.inputIndex, InputName(piece) + ": " + piece.readError);
    if (!piece.converted) Convert(piece, converter_, piece.startsText ? PieceState{} : carried_);
    if (!output_.Write(piece.escapes.get(), piece.escapesLength)) WriteFailed();
    carried_ = piece.end;
    if (piece.malformedAt) {
      const std::int64_t at = static_cast<std::int64_t>(piece.offset) + *piece.malformedAt;
      Fail(piece.inputIndex,
           InputName(piece) + ": " +
               Formatted(options_.encoding == Encoding::kUtf8
                             ? _("not UTF-8 at byte %s (counted from 0); -f gbk reads code page 936")
                             : _("not code page 936 at byte %s (counted from 0)"),
                         {std::to_string(at)}));
    }
  }

  int Finish() {
    progress_.Clear();
    if (failed_) {
      output_.Discard();  // a file named with -o stays as it was
      return 1;
    }
    std::string error;
    if (!output_.Commit(error)) {
      Message(output_.name() + ": " + error);
      return 1;
    }
    return 0;
  }

  PieceConverter& converter() { return converter_; }

 private:
  // For messages: the input's name, or "standard input".
  std::string InputName(const Piece& piece) const {
    return NameOf(options_.files.empty() ? "-" : options_.files[piece.inputIndex]);
  }

  void Fail(std::size_t input, const std::string& message) {
    progress_.Clear();
    Message(message);
    failed_ = true;
    failedInput_ = input;
  }

  // Nothing more can be written: the run ends here, at once, whatever the
  // other threads are doing (one may be waiting on a terminal).
  [[noreturn]] void WriteFailed() {
    const int error = errno;
    progress_.Clear();
    if (!output_.ReaderHasGone(error)) Message(output_.name() + ": " + ErrorText(error));
    output_.Discard();
    std::fflush(stderr);
    std::_Exit(1);
  }

  const Options& options_;
  Output& output_;
  PieceConverter converter_;
  ProgressLine progress_;
  PieceState carried_;
  std::uint64_t done_ = 0;
  bool failed_ = false;
  std::size_t failedInput_ = static_cast<std::size_t>(-1);
};

std::optional<std::uint64_t> TotalSize(const std::vector<std::string>& names) {
  std::uint64_t total = 0;
  for (const std::string& name : names.empty() ? std::vector<std::string>{"-"} : names) {
    const std::optional<std::uint64_t> size = name == "-" ? InputFile().Size() : FileSize(name);
    if (!size) return std::nullopt;
    total += *size;
  }
  return total;
}

// Read, convert, write, one piece after another on this thread.
int RunOnOneThread(const Options& options, Writer& writer) {
  TextReader reader(options.files, options.encoding, kPieceBytes, false, options.decodeTo.has_value());
  Piece piece;
  while (reader.Next(piece)) writer.Deliver(piece);
  return writer.Finish();
}

// A reader thread fills pieces; worker threads convert those that start
// afresh; this thread converts those that go on from the piece before
// (their start is known only here), and writes every piece in order.
class Pipeline {
 public:
  Pipeline(const Options& options, unsigned workers)
      : options_(options), workers_(workers),
        pieces_(std::min<std::size_t>(2 * workers + 2, kMostPiecesInFlight)),
        stages_(pieces_.size(), Stage::kFree) {}

  int Run(Writer& writer) {
    // A thread that cannot start (where memory or the system's limits
    // leave no room for its stack) is no failure: the pieces go to the
    // threads there are, and with no reader, this one does it all.
    std::vector<std::thread> threads;
    threads.reserve(workers_ + 1);
    for (unsigned i = 0; i < workers_ && Start(threads, [this] { Work(); }); ++i) ++workersStarted_;
    if (!Start(threads, [this] { Read(); })) {
      EndWorkers(threads);
      return RunOnOneThread(options_, writer);
    }
    for (std::uint64_t turn = 0;; ++turn) {
      const std::size_t slot = turn % pieces_.size();
      std::unique_lock lock(mutex_);
      forWriter_.wait(lock, [&] {
        return stages_[slot] == Stage::kConverted || stages_[slot] == Stage::kForWriter ||
               (readAll_ && turn == readCount_);
      });
      if (readAll_ && turn == readCount_) break;
      lock.unlock();
      writer.Deliver(pieces_[slot]);
      lock.lock();
      stages_[slot] = Stage::kFree;
      forReader_.notify_one();
    }
    EndWorkers(threads);
    return writer.Finish();
  }

 private:
  template <typename Body>
  static bool Start(std::vector<std::thread>& threads, Body body) {
    try {
      threads.emplace_back(body);
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }

  void EndWorkers(std::vector<std::thread>& threads) {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    forWorkers_.notify_all();
    for (std::thread& thread : threads) thread.join();
  }

  enum class Stage { kFree, kForWorkers, kForWriter, kConverted };

  void Read() {
    TextReader reader(options_.files, options_.encoding, kPieceBytes, true, options_.decodeTo.has_value());
    for (std::uint64_t turn = 0;; ++turn) {
      const std::size_t slot = turn % pieces_.size();
      {
        std::unique_lock lock(mutex_);
        forReader_.wait(lock, [&] { return stages_[slot] == Stage::kFree; });
      }
      const bool more = reader.Next(pieces_[slot]);
      std::lock_guard lock(mutex_);
      if (!more) {
        readAll_ = true;
        forWriter_.notify_one();
        return;
      }
      ++readCount_;
      if (pieces_[slot].start && pieces_[slot].readError.empty() && workersStarted_ > 0) {
        stages_[slot] = Stage::kForWorkers;
        waiting_.push_back(slot);
        forWorkers_.notify_one();
      } else {
        stages_[slot] = Stage::kForWriter;
        forWriter_.notify_one();
      }
    }
  }

  void Work() {
    PieceConverter converter(options_.encoding, options_.lines, options_.decodeTo, options_.escapes);
    for (;;) {
      std::size_t slot;
      {
        std::unique_lock lock(mutex_);
        forWorkers_.wait(lock, [&] { return !waiting_.empty() || finished_; });
        if (waiting_.empty()) return;
        slot = waiting_.front();
        waiting_.pop_front();
      }
      Convert(pieces_[slot], converter, *pieces_[slot].start);
      std::lock_guard lock(mutex_);
      stages_[slot] = Stage::kConverted;
      forWriter_.notify_one();
    }
  }

  const Options& options_;
  unsigned workers_;
  unsigned workersStarted_ = 0;  // set before the reader starts
  std::vector<Piece> pieces_;
  std::vector<Stage> stages_;
  std::deque<std::size_t> waiting_;
  std::uint64_t readCount_ = 0;
  bool readAll_ = false;
  bool finished_ = false;
  std::mutex mutex_;
  // Each waits on its own: a change wakes only the thread it concerns.
  std::condition_variable forReader_;   // a slot became free
  std::condition_variable forWorkers_;  // a piece to convert, or the end
  std::condition_variable forWriter_;   // a piece to write, or all read
};

}  // namespace

int RunConversion(const Options& options) {
  NameInputForMemoryMessage(options.files.empty() ? "-" : options.files.front());
  std::string error;
  std::optional<Output> output = options.output.empty() ? std::optional<Output>(std::in_place)
                                                        : Output::Replacing(options.output, error);
  if (!output) {
    Message(options.output + ": " + error);
    return 1;
  }
  Writer writer(options, *output, TotalSize(options.files));
  unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
  threads = std::clamp(threads, 1u, kMostThreads);
  if (threads == 1) return RunOnOneThread(options, writer);
  return Pipeline(options, threads).Run(writer);
}

}  // namespace uescape::cli
