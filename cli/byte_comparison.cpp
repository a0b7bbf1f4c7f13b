/*
 * Compares two byte streams fed in pieces that need not line up: only the bytes one stream has
 * brought beyond the other are held, and the lagging stream's next piece is matched against them.
 */
#include "cli/byte_comparison.h"

#include <algorithm>
#include <cstring>

namespace uescape::cli {
namespace {

constexpr std::size_t kMostAhead = 1 << 20;

}  // namespace

void ByteComparison::Take(bool first, const char* bytes, std::size_t size) {
  if (differ_ || size == 0) return;
  if (ahead_.empty() || firstAhead_ == first) {
    firstAhead_ = first;
    ahead_.append(bytes, size);
    differ_ = ahead_.size() > kMostAhead;
    if (differ_) ahead_.clear();
    return;
  }
  const std::size_t common = std::min(ahead_.size(), size);
  if (std::memcmp(ahead_.data(), bytes, common) != 0) {
    differ_ = true;
    ahead_.clear();
    return;
  }
  // E.g. first ahead by "abc", second brings "abcd": "d" becomes the second's surplus.
  ahead_.erase(0, common);
  if (size > common) {
    firstAhead_ = first;
    ahead_.assign(bytes + common, size - common);
  }
}

}  // namespace uescape::cli
