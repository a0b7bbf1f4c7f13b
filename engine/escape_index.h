// What every possible character unit yields, worked out once from the
// escape table: the 6 bytes in front of the unit's last occurrence, when
// they hold "\u", or nothing.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/character_walk.h"
#include "engine/entry_word.h"
#include "simd/block_kernels.h"

namespace uescape {

constexpr std::size_t kEscapeLength = 6;

// What a unit yields, held inline: eight bytes, so that a conversion's
// inner loop copies an escape with one load and one store instead of
// chasing an offset into the 585,023-byte table. The whole entry may be
// stored; only `length` bytes of it count.
struct EscapeEntry {
  char escape[kEscapeLength];
  char unused;
  // Last, so that the entry's top byte is its length: one shift takes it
  // from the entry loaded whole (see EntryWord).
  unsigned char length;  // kEscapeLength, or 0 when the unit yields nothing
};
static_assert(sizeof(EscapeEntry) == 8);

// One entry for every possible unit: one-byte units, two-byte units with a
// lead byte, and CR LF, in one flat array. Every first byte has a row: a
// lead byte's row holds its 256 pairs, the CR's row holds CR LF at LF and
// the lone CR everywhere else, and any other byte's row is the byte's own
// entry. So the entry of the unit at a byte followed by another is
// RowStart[first] + (second & RowMask[first]), with no branch on the kind
// of unit: a text mixing Chinese and Latin would mispredict at almost every
// unit.
//
// A second set of row starts folds in what the normalisation does to a
// byte that starts a character on its own: a capital's row is its small
// letter's entry, and a digit's row is its numeral's pair.
class EscapeIndex {
 public:
  static constexpr std::size_t kPairBase = 256;
  static constexpr std::size_t kCarriageReturnRow = kPairBase + (256 - kFirstLeadByte) * 256;
  static constexpr std::size_t kEntryCount = kCarriageReturnRow + 256;

  EscapeIndex();

  static constexpr std::size_t PairIndex(unsigned char lead, unsigned char trail) {
    return kPairBase + static_cast<std::size_t>(lead - kFirstLeadByte) * 256 + trail;
  }

  // The entry of the unit that starts with `first` where `second` follows.
  std::size_t IndexOf(unsigned char first, unsigned char second) const {
    return rowStart_[first] + (second & rowMask_[first]);
  }

  // The same for a text not yet normalised, where `first` starts a
  // character of the normalisation's walk and of the splitting alike.
  std::size_t NormalisedIndexOf(unsigned char first, unsigned char second) const {
    return normalisedRowStart_[first] + (second & rowMask_[first]);
  }

  const EscapeEntry& Entry(std::size_t index) const { return entries_[index]; }

  // The normalised row starts and the masks as byte tables, for a target
  // that works out the entries of a block's units at once.
  const simd::UnitRows& NormalisedUnitRows() const { return normalisedUnitRows_; }

 private:
  std::array<EscapeEntry, kEntryCount> entries_{};
  std::array<std::uint32_t, 256> rowStart_{};
  std::array<std::uint32_t, 256> normalisedRowStart_{};
  std::array<unsigned char, 256> rowMask_{};
  simd::UnitRows normalisedUnitRows_{};
};

// The one index, built the first time it is asked for.
const EscapeIndex& TheEscapeIndex();

// Writes the escape of the entry at `entry` to `out` and returns the new
// end. The whole 8-byte entry is stored whether or not the unit yields;
// only its length moves the end on, and the bytes past it are overwritten
// by the next escape.
inline char* PutEscape(const EscapeIndex& index, std::size_t entry, char* out) {
  const EscapeEntry& escape = index.Entry(entry);
  std::memcpy(out, &escape, sizeof escape);
  return out + escape.length;
}

// The same, with the length taken from the entry's word in a register (a
// shift, where PutEscape loads it again after the store): faster in a loop
// of these alone.
inline char* PutEscapeWord(const EscapeIndex& index, std::size_t entry, char* out) {
  return EntryWord<EscapeEntry>(index.Entry(entry)).Put(out);
}

// Writes the escapes of the units of one 64-byte block: one for each bit
// of `starts`, a unit that starts at `offset` plus the bit's place, whose
// entry entryOf(that place) gives. First which entry each unit takes, then
// the copies: two short loops with no dependence between their steps keep
// the processor busier than one loop doing both.
template <class EntryOf>
inline char* PutEscapesOfBlock(const EscapeIndex& index, std::size_t offset, std::uint64_t starts,
                               EntryOf entryOf, char* out) {
  std::uint32_t entries[64];
  std::size_t count = 0;
  for (; starts != 0; starts &= starts - 1) {
    const std::size_t at = offset + static_cast<std::size_t>(std::countr_zero(starts));
    entries[count++] = static_cast<std::uint32_t>(entryOf(at));
  }
  for (std::size_t i = 0; i < count; ++i) out = PutEscape(index, entries[i], out);
  return out;
}

}  // namespace uescape
