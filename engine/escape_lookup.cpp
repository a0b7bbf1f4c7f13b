#include "engine/escape_lookup.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/character_units.h"
#include "engine/escape_index.h"

namespace uescape {

std::string_view EscapeOfUnit(std::string_view unit) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(unit.data());
  // Two bytes make a unit only as the splitting would make them.
  const bool pairs = unit.size() == 2 && UnitLengthAt(bytes, 0, 2) == 2;
  if (unit.size() != 1 && !pairs) return {};
  const EscapeIndex& index = TheEscapeIndex();
  const EscapeEntry& entry = index.Entry(pairs ? index.IndexOf(bytes[0], bytes[1]) : bytes[0]);
  return std::string_view(entry.escape, entry.length);
}

Text EscapesOfUnits(std::string_view text) {
  text = AsText(text);
  const EscapeIndex& index = TheEscapeIndex();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();

  // The walk's unit starts, block by block, counted first so that the
  // result is sized once, with room for an escape for each unit, and the
  // inner loop writes through a plain pointer.
  std::vector<std::uint64_t, ReportingAllocator<std::uint64_t>> blockStarts;
  blockStarts.reserve(length / kBlockBytes + 1);
  std::size_t units = 0;
  ForEachBlockOfUnits(text, [&](std::size_t, std::uint64_t starts) {
    blockStarts.push_back(starts);
    units += static_cast<std::size_t>(std::popcount(starts));
  });
  Text escapes(units * kEscapeLength + sizeof(EscapeEntry), '\0');
  char* out = escapes.data();
  std::uint32_t entries[kBlockBytes];
  for (std::size_t block = 0; block < blockStarts.size(); ++block) {
    const std::size_t offset = block * kBlockBytes;
    std::uint64_t starts = blockStarts[block];
    // First which entry each unit of the block takes, then the copies: two
    // short loops with no dependence between their steps keep the
    // processor busier than one loop doing both.
    std::size_t count = 0;
    if (offset + kBlockBytes < length) {
      for (; starts != 0; starts &= starts - 1) {
        const std::size_t at = offset + static_cast<std::size_t>(std::countr_zero(starts));
        entries[count++] = static_cast<std::uint32_t>(index.IndexOf(bytes[at], bytes[at + 1]));
      }
    } else {
      for (; starts != 0; starts &= starts - 1) {
        const std::size_t at = offset + static_cast<std::size_t>(std::countr_zero(starts));
        entries[count++] = static_cast<std::uint32_t>(
            at + 1 < length ? index.IndexOf(bytes[at], bytes[at + 1]) : bytes[at]);
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      const EscapeEntry& entry = index.Entry(entries[i]);
      // The whole entry is stored whether or not the unit yields; only its
      // length moves the end on, and the bytes past it are overwritten.
      std::memcpy(out, &entry, sizeof entry);
      out += entry.length;
    }
  }
  escapes.resize(static_cast<std::size_t>(out - escapes.data()));
  return escapes;
}

}  // namespace uescape
