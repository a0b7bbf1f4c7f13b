// What each character of a UTF-8 text yields, by its code point alone:
// its code page 936 bytes as the codec encodes pasted text ("?" for a
// character that code page 936 lacks, for NUL and for most code points
// beyond U+FFFF; nothing for the characters it leaves out, U+FEFF among
// them), normalised as a click normalises them (a capital lowered, a digit
// its numeral), looked up in the escape index. One 8-byte entry for each
// code point up to U+FFFF, made the first time it is asked for from the
// codec's tables and the escape index, so that the filter can go from
// UTF-8 straight to escapes with one load and one store a character.
//
// Two kinds of character are not a unit of their own, and the entry says
// so rather than giving an escape: a line break (CR, LF), which the
// conversion reads together with the character after it; and a character
// whose one code page 936 byte is a lead byte (U+F8F5 is 0xFF), which the
// conversion pairs with whatever byte follows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/entry_word.h"
#include "engine/escape_index.h"

namespace uescape {

struct CharacterEntry {
  char escape[kEscapeLength];
  unsigned char flags;
  // Last, so that the entry's top byte is its length: one shift takes it
  // from the entry loaded whole (see EntryWord).
  unsigned char length;  // of the escape: kEscapeLength, 0 or, for a line's end, 1
};
static_assert(sizeof(CharacterEntry) == 8);

// CharacterEntry::flags.
inline constexpr unsigned char kInText = 1;     // has code page 936 bytes: a line is not empty
inline constexpr unsigned char kLineBreak = 2;  // CR or LF
inline constexpr unsigned char kPairsWithNext = 4;  // one lead byte: the conversion's byte walk takes it

// How a line break is written: as its escape, or, for a filter that writes
// a line of escapes for each line of text, as the LF that ends that line.
enum class LineBreaks { kEscaped, kEndLines };

class Utf8EscapeIndex {
 public:
  // The entries of the code points beyond U+FFFF: one that code page 936
  // lacks ("?"), and one that the codec leaves out. They take two places
  // of the surrogates, which no text the conversions read can hold (UTF-8
  // cannot), so that every entry's index fits 16 bits.
  static constexpr std::uint32_t kBeyondBmp = 0xD800;
  static constexpr std::uint32_t kLeftOut = 0xD801;
  static constexpr std::size_t kEntryCount = 0x10000;

  explicit Utf8EscapeIndex(LineBreaks lineBreaks);

  // The entry of a code point beyond U+FFFF.
  static std::uint32_t IndexBeyondBmp(char32_t codePoint);

  const CharacterEntry& Entry(std::uint32_t index) const { return entries_[index]; }

 private:
  std::array<CharacterEntry, kEntryCount> entries_{};
};

// The one index for each way of writing line breaks, each made the first
// time it is asked for.
const Utf8EscapeIndex& TheUtf8EscapeIndex(LineBreaks lineBreaks);

// Writes the whole 8-byte entry and returns the end of its escape.
inline char* PutCharacterEntry(const CharacterEntry& entry, char* out) {
  std::memcpy(out, &entry, sizeof entry);
  return out + entry.length;
}

// The flags of an entry kept in a register.
inline unsigned FlagsOf(const EntryWord<CharacterEntry>& entry) {
  return entry.ByteAt(offsetof(CharacterEntry, flags));
}

}  // namespace uescape
