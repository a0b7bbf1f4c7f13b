#include "cli/piece_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace uescape::cli {

// Read, convert, write, one piece after another on this thread.
int ConvertOnOneThread(const Options& options, const std::vector<std::string>& names, Writer& writer) {
  TextReader reader(names, options.mode.from(), kPieceBytes, false,
                    options.mode.writes() == Writes::kDecodedText);
  Piece piece;
  while (reader.Next(piece)) writer.Deliver(piece);
  return writer.Finish();
}

namespace {

// A reader thread fills pieces; worker threads convert those that start
// afresh; this thread converts those that go on from the piece before
// (their start is known only here), and writes every piece in order.
class Pipeline {
 public:
  Pipeline(const Options& options, const std::vector<std::string>& names, unsigned workers)
      : options_(options), names_(names), workers_(workers),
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
      return ConvertOnOneThread(options_, names_, writer);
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
    TextReader reader(names_, options_.mode.from(), kPieceBytes, true,
                      options_.mode.writes() == Writes::kDecodedText);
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
    PieceConverter converter(options_.mode);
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
  const std::vector<std::string>& names_;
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

int ConvertOnThreads(const Options& options, const std::vector<std::string>& names, unsigned threads,
                     Writer& writer) {
  if (threads <= 1) return ConvertOnOneThread(options, names, writer);
  return Pipeline(options, names, threads).Run(writer);
}

}  // namespace uescape::cli
