#include "engine/escape_lookup.h"

#include <bit>
#include <cstdint>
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
  for (std::size_t block = 0; block < blockStarts.size(); ++block) {
    const std::size_t offset = block * kBlockBytes;
    if (offset + kBlockBytes < length) {
      out = PutEscapesOfBlock(index, offset, blockStarts[block], [&](std::size_t at) {
        return index.IndexOf(bytes[at], bytes[at + 1]);
      }, out);
    } else {  // the last block, whose last unit may have no byte after it
      out = PutEscapesOfBlock(index, offset, blockStarts[block], [&](std::size_t at) {
        return at + 1 < length ? index.IndexOf(bytes[at], bytes[at + 1]) : bytes[at];
      }, out);
    }
  }
  escapes.resize(static_cast<std::size_t>(out - escapes.data()));
  return escapes;
}

}  // namespace uescape
