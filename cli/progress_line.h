// A line on a terminal that says how far a long run has got: bytes done,
// the percentage where the total is known, and the rate. It appears only
// after about a second, so short runs show nothing, and is gone at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace uescape::cli {

class ProgressLine {
 public:
  ProgressLine(bool shown, std::optional<std::uint64_t> total);
  ~ProgressLine() { Clear(); }

  void Update(std::uint64_t done);
  // Takes the line off the terminal, where one was written.
  void Clear();

  // The text of the line, for `done` bytes after `seconds`.
  static std::string Text(std::uint64_t done, std::optional<std::uint64_t> total, double seconds);

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_;
  std::optional<std::uint64_t> total_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
  std::size_t written_ = 0;  // characters on the terminal now
};

}  // namespace uescape::cli
