#include "cli/progress_line.h"

#include <cstdio>

namespace uescape::cli {
namespace {

std::string Bytes(double bytes) {
  const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
  int unit = 0;
  while (bytes >= 1000 && unit < 4) {
    bytes /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
  return text;
}

}  // namespace

ProgressLine::ProgressLine(bool shown, std::optional<std::uint64_t> total) : shown_(shown), total_(total) {}

std::string ProgressLine::Text(std::uint64_t done, std::optional<std::uint64_t> total, double seconds) {
  std::string text = "uescape-cli: " + Bytes(static_cast<double>(done));
  if (total && *total > 0) {
    char percent[16];
    const double share = static_cast<double>(done) / static_cast<double>(*total);
    std::snprintf(percent, sizeof percent, " (%.0f%%)", 100.0 * share);
    text += percent;
  }
  if (seconds > 0) text += ", " + Bytes(static_cast<double>(done) / seconds) + "/s";
  return text;
}

void ProgressLine::Update(std::uint64_t done) {
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(250)) return;
  last_ = now;
  const std::string text = Text(done, total_, std::chrono::duration<double>(now - start_).count());
  // Spaces over what is left of a longer line before.
  const std::size_t width = text.size() < written_ ? written_ : text.size();
  std::fprintf(stderr, "\r%-*s", static_cast<int>(width), text.c_str());
  std::fflush(stderr);
  written_ = width;
}

void ProgressLine::Clear() {
  if (written_ == 0) return;
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(written_), "");
  std::fflush(stderr);
  written_ = 0;
}

}  // namespace uescape::cli
