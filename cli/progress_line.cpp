/*
 * Draws and erases one progress line on standard error. Update redraws it at most every quarter
 * second, only once a second has passed since construction, returning the cursor and padding over
 * a longer line before; Text builds the wording and Clear blanks the line.
 */
#include "cli/progress_line.h"

#include <cstdio>

#include "cli/formatted_text.h"
#include "cli/message_output.h"
#include "cli/translation.h"

namespace uescape::cli {
namespace {

std::string Bytes(double bytes) {
  const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
  int unit = 0;
  // Decimal units: 1234567 bytes becomes 1.2 MB; plain bytes get no decimal place.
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
  // Bytes done, the share of the total where it is known, and the rate:
  // one whole message for each combination, for word order's sake.
  const std::string bytes = Bytes(static_cast<double>(done));
  std::string percent;
  // A zero total gives no percentage rather than a division by zero.
  if (total && *total > 0) {
    char number[16];
    const double share = static_cast<double>(done) / static_cast<double>(*total);
    std::snprintf(number, sizeof number, "%.0f", 100.0 * share);
    percent = number;
  }
  // No rate at zero seconds; Update never calls this before a second has passed.
  const std::string rate = seconds > 0 ? Bytes(static_cast<double>(done) / seconds) : std::string();
  std::string text;
  if (!percent.empty() && !rate.empty()) {
    text = Formatted(_("%s (%s%%), %s/s"), bytes.c_str(), percent.c_str(), rate.c_str());
  } else if (!percent.empty()) {
    text = Formatted(_("%s (%s%%)"), bytes.c_str(), percent.c_str());
  } else if (!rate.empty()) {
    text = Formatted(_("%s, %s/s"), bytes.c_str(), rate.c_str());
  } else {
    text = bytes;
  }
  return "uescape-cli: " + text;
}

void ProgressLine::Update(std::uint64_t done) {
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(250)) return;
  last_ = now;
  const std::string text = Text(done, total_, std::chrono::duration<double>(now - start_).count());
  // Spaces over what is left of a longer line before.
  const std::size_t width = text.size() < written_ ? written_ : text.size();
  std::string line = "\r";
  line += text;
  line.append(width - text.size(), ' ');
  WriteText(stderr, line);
  std::fflush(stderr);
  written_ = width;
}

void ProgressLine::Clear() {
  if (written_ == 0) return;
  // A carriage return, spaces over the whole line, and a carriage return, so the cursor ends at
  // the line's start.
  std::string blank(written_ + 2, ' ');
  blank.front() = blank.back() = '\r';
  WriteText(stderr, blank);
  std::fflush(stderr);
  written_ = 0;
}

}  // namespace uescape::cli
