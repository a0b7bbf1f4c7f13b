// An 8-byte table entry (an escape's bytes, its length and perhaps a flag
// byte) as one 64-bit word, for a loop that copies entries one after
// another: the entry is loaded once into a register and stored whole, and
// its length (and flags) are taken from the register, not loaded again
// after the store through the output pointer, which may alias the table.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace uescape {

template <class Entry>
class EntryWord {
  static_assert(sizeof(Entry) == sizeof(std::uint64_t) && std::is_trivially_copyable_v<Entry>);

 public:
  explicit EntryWord(const Entry& entry) { std::memcpy(&word_, &entry, sizeof word_); }

  // The byte at `offset` in the entry (offsetof one of its one-byte members).
  unsigned ByteAt(std::size_t offset) const {
    const unsigned shift = std::endian::native == std::endian::little ? 8 * offset : 8 * (7 - offset);
    return static_cast<unsigned>(word_ >> shift) & 0xFF;
  }

  // How many of the entry's bytes the text takes: its `length` member.
  unsigned length() const { return ByteAt(offsetof(Entry, length)); }

  // The bytes of two entries or-ed together, as one entry: which flags
  // either has, from one test of the or of many.
  friend EntryWord operator|(EntryWord a, const EntryWord& b) {
    a.word_ |= b.word_;
    return a;
  }

  // Stores all 8 bytes and returns the end of the `length` that count; the
  // next entry's store overwrites the rest.
  char* Put(char* out) const {
    std::memcpy(out, &word_, sizeof word_);
    return out + length();
  }

 private:
  std::uint64_t word_;
};

}  // namespace uescape
