// Whether two streams of bytes are the same, each fed in pieces of any
// size: a file's bytes and its conversion, whose pieces need not line up
// (a decoding holds the start of an escape back until it is decided).
#pragma once

#include <cstddef>
#include <string>

namespace uescape::cli {

class ByteComparison {
 public:
  void First(const char* bytes, std::size_t size) { Take(true, bytes, size); }
  void Second(const char* bytes, std::size_t size) { Take(false, bytes, size); }

  // A difference seen so far.
  bool differ() const { return differ_; }
  // Once both have ended: whether they are the same.
  bool Same() const { return !differ_ && ahead_.empty(); }
  // What the second has brought beyond the first, while they agree.
  std::string SecondAhead() const { return firstAhead_ ? std::string() : ahead_; }

 private:
  void Take(bool first, const char* bytes, std::size_t size);

  // What one stream has brought that the other has not yet. While the two
  // agree it stays within a piece's carry; a stream that runs far ahead
  // and still agrees (as "\u005Cu005C..." decodes to itself shifted) is
  // taken for a difference rather than held without end.
  std::string ahead_;
  bool firstAhead_ = false;
  bool differ_ = false;
};

}  // namespace uescape::cli
