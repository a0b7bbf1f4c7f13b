#include "engine/escape_index.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "engine/character_units.h"
#include "engine/convert_text.h"
#include "engine/escape_table.h"
#include "engine/gbk_text_operations.h"

namespace uescape {
namespace {

constexpr char kEscapeMark[] = "\\u";

// The escape window in front of a match at 1-based `position` (0: no
// match), which yields only when it holds the escape mark.
EscapeEntry WindowOf(std::string_view table, std::size_t position) {
  EscapeEntry entry{};
  if (position <= kEscapeLength) return entry;
  const std::string_view window = table.substr(position - 1 - kEscapeLength, kEscapeLength);
  if (FindSubtext(window, kEscapeMark) == kNotFound) return entry;
  std::memcpy(entry.escape, window.data(), kEscapeLength);
  entry.length = kEscapeLength;
  return entry;
}

}  // namespace

EscapeIndex::EscapeIndex() {
  const std::string_view table = EscapeTable();
  const auto* bytes = reinterpret_cast<const unsigned char*>(table.data());
  const std::size_t length = table.size();
  // The 1-based position of each unit's last occurrence at a candidate of
  // the walk from the table's first byte: later candidates overwrite
  // earlier ones. Then the escape window in front of it.
  std::vector<std::uint32_t> lastMatch(kEntryCount, 0);
  const std::size_t lineBreak = kCarriageReturnRow + kLineFeed;
  for (std::size_t at = 0; at < length; at += IsLeadByte(bytes[at]) ? 2 : 1) {
    const auto position = static_cast<std::uint32_t>(at + 1);
    lastMatch[bytes[at]] = position;
    if (at + 1 < length) {
      if (IsLeadByte(bytes[at])) lastMatch[PairIndex(bytes[at], bytes[at + 1])] = position;
      if (bytes[at] == kCarriageReturn && bytes[at + 1] == kLineFeed) lastMatch[lineBreak] = position;
    }
  }
  for (std::size_t i = 0; i < kCarriageReturnRow; ++i) entries_[i] = WindowOf(table, lastMatch[i]);
  for (std::size_t second = 0; second < 256; ++second) {
    entries_[kCarriageReturnRow + second] = entries_[kCarriageReturn];
  }
  entries_[lineBreak] = WindowOf(table, lastMatch[lineBreak]);

  for (std::size_t first = 0; first < 256; ++first) {
    const auto byte = static_cast<unsigned char>(first);
    if (IsLeadByte(byte)) {
      rowStart_[first] = static_cast<std::uint32_t>(PairIndex(byte, 0));
      rowMask_[first] = 0xFF;
    } else if (byte == kCarriageReturn) {
      rowStart_[first] = static_cast<std::uint32_t>(kCarriageReturnRow);
      rowMask_[first] = 0xFF;
    } else {
      rowStart_[first] = static_cast<std::uint32_t>(first);
      rowMask_[first] = 0;
    }
    normalisedRowStart_[first] = rowStart_[first];
  }
  for (unsigned char capital = 'A'; capital <= 'Z'; ++capital) {
    normalisedRowStart_[capital] = rowStart_[FoldAsciiCase(capital)];
  }
  for (const NumeralPair& pair : kNumeralPairs) {
    const auto numeral = reinterpret_cast<const unsigned char*>(pair.numeral.data());
    normalisedRowStart_[static_cast<unsigned char>(pair.digit[0])] =
        static_cast<std::uint32_t>(PairIndex(numeral[0], numeral[1]));
  }
  static_assert(kEntryCount <= 0x10000, "a row's start and the byte added to it fit 16 bits");
  for (std::size_t first = 0; first < 256; ++first) {
    normalisedUnitRows_.rowLow.values[first] = static_cast<std::uint8_t>(normalisedRowStart_[first]);
    normalisedUnitRows_.rowHigh.values[first] = static_cast<std::uint8_t>(normalisedRowStart_[first] >> 8);
    normalisedUnitRows_.mask.values[first] = rowMask_[first];
  }
}

const EscapeIndex& TheEscapeIndex() {
  static const EscapeIndex index;
  return index;
}

}  // namespace uescape
