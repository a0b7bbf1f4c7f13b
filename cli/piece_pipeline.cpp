#include "cli/piece_pipeline.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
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

// Each thread takes the next piece from the reader in turn, converts it
// where it starts afresh, and writes it when the pieces before it are
// written (converting it then where it goes on from the one before: only
// then is its start known). A thread keeps its own piece, so the bytes it
// writes are the ones it has just made, still in its core's cache, and
// pieces pass from thread to thread only through the two turns.
class Pipeline {
 public:
  Pipeline(const Options& options, const std::vector<std::string>& names, unsigned threads)
      : threads_(threads),
        // Waiting by trying again serves only where each thread has a core
        // of its own; with more threads than cores it would keep from
        // running the very thread it waits for.
        spin_(threads <= std::thread::hardware_concurrency() ? std::chrono::microseconds(200)
                                                             : std::chrono::microseconds(0)),
        reader_(names, options.mode.from(), kPieceBytes, true, options.mode.writes() == Writes::kDecodedText) {}

  int Run(Writer& writer) {
    // A thread that cannot start (where memory or the system's limits
    // leave no room for its stack) is no failure: the pieces go to the
    // threads there are, this one among them.
    std::vector<std::thread> threads;
    threads.reserve(threads_ - 1);
    for (unsigned i = 1; i < threads_; ++i) {
      try {
        threads.emplace_back([this, &writer] { Work(writer); });
      } catch (const std::system_error&) {
        break;
      }
    }
    Work(writer);
    for (std::thread& thread : threads) thread.join();
    return writer.Finish();
  }

 private:
  void Work(Writer& writer) {
    Piece piece;
    PieceConverter converter(writer.converter().mode());
    for (;;) {
      std::uint64_t turn;
      {
        std::unique_lock lock(reading_, std::defer_lock);
        LockSoon(lock);
        if (readAll_ || !reader_.Next(piece)) {
          readAll_ = true;
          return;
        }
        turn = readCount_++;
      }
      if (piece.start && piece.readError.empty()) Convert(piece, converter, *piece.start);
      WaitForTurn(turn);
      writer.Deliver(piece);
      written_.store(turn + 1, std::memory_order_release);
      // Only the thread whose turn it now is, if it sleeps, is woken.
      std::lock_guard lock(writing_);
      for (Sleeper* sleeper : sleepers_) {
        if (sleeper->turn == turn + 1) sleeper->woken.notify_one();
      }
    }
  }

  // Another thread is reading its piece, as a rule, which takes a moment:
  // the lock is tried for that long before this thread sleeps on it.
  void LockSoon(std::unique_lock<std::mutex>& lock) const {
    if (!TriedForAMoment([&] { return lock.try_lock(); })) lock.lock();
  }

  // Whether `done` came true within the time a turn is tried for.
  template <class Done>
  bool TriedForAMoment(Done done) const {
    const auto spinUntil = std::chrono::steady_clock::now() + spin_;
    while (!done()) {
      if (std::chrono::steady_clock::now() > spinUntil) return false;
    }
    return true;
  }

  // The piece before is being written, as a rule, or nearly converted: a
  // short wait that sleeps only when it turns out long (a sleeping thread
  // is woken through the system, which costs more than the write).
  void WaitForTurn(std::uint64_t turn) {
    const auto myTurn = [&] { return written_.load(std::memory_order_acquire) == turn; };
    if (TriedForAMoment(myTurn)) return;
    std::unique_lock lock(writing_);
    Sleeper sleeper{turn, {}};
    sleepers_.push_back(&sleeper);
    sleeper.woken.wait(lock, myTurn);
    sleepers_.erase(std::find(sleepers_.begin(), sleepers_.end(), &sleeper));
  }

  unsigned threads_;
  std::chrono::microseconds spin_;  // how long a turn is tried before a thread sleeps
  std::mutex reading_;
  TextReader reader_;
  std::uint64_t readCount_ = 0;
  bool readAll_ = false;
  // A thread asleep until the pieces before its own are written.
  struct Sleeper {
    std::uint64_t turn;
    std::condition_variable woken;
  };
  std::mutex writing_;
  std::atomic<std::uint64_t> written_ = 0;  // pieces written
  std::vector<Sleeper*> sleepers_;          // under writing_
};

}  // namespace

int ConvertOnThreads(const Options& options, const std::vector<std::string>& names, unsigned threads,
                     Writer& writer) {
  if (threads <= 1) return ConvertOnOneThread(options, names, writer);
  return Pipeline(options, names, threads).Run(writer);
}

}  // namespace uescape::cli
