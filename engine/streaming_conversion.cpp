#include "engine/streaming_conversion.h"

#include <bit>

#include "engine/character_starts.h"
#include "engine/character_units.h"
#include "engine/convert_text.h"
#include "engine/text_block.h"

namespace uescape {
namespace {

// The units that start at `starts` in the block at `at`, where the next
// block opens on its second byte if `nextOpensOnSecondByte`.
struct BlockUnits {
  std::uint64_t starts;
  bool nextOpensOnSecondByte;
};

// `bytes` has at least one byte after the block at `at`, for a pair or a CR
// LF that ends past it, which the block's last unit then takes.
BlockUnits UnitsOfBlock(const unsigned char* bytes, std::size_t at) {
  TailBuffer unused;
  const TextBlock block(bytes + at, kBlockBytes, unused);
  const BlockStarts walk = CharacterStarts(block.LeadBytes(), block.valid(), false);
  BlockUnits units{walk.starts, walk.nextOpensOnSecondByte};
  const std::uint64_t lineBreaks = block.BytesEqualTo(kCarriageReturn) & units.starts;
  if (lineBreaks != 0) {
    units.starts &= ~((lineBreaks << 1) & block.BytesEqualTo(kLineFeed));
    if ((lineBreaks >> 63) != 0 && bytes[at + kBlockBytes] == kLineFeed) units.nextOpensOnSecondByte = true;
  }
  return units;
}

}  // namespace

// Blocks, the first of which begins a character with no unit open, while
// more than a block of the `length` bytes is left. The entries of a few
// blocks' units are worked out first (a block at once, where the target
// can) and their escapes then copied in one loop, whose end is guessed
// wrong once for those blocks, not once a block.
char* StreamingConversion::ConvertBlocks(const unsigned char* bytes, std::size_t length, std::size_t& at, char* out) {
  const EscapeIndex& index = TheEscapeIndex();
  const auto packedUnitEntries = simd::Kernels().packedUnitEntries;
  constexpr std::size_t kRun = 256;
  // A block's packing stores 64 places.
  std::uint16_t entries[kRun + kBlockBytes];
  while (length - at > kBlockBytes) {
    std::size_t count = 0;
    do {
      const BlockUnits units = UnitsOfBlock(bytes, at);
      if (packedUnitEntries != nullptr) {
        count += packedUnitEntries(bytes + at, units.starts, index.NormalisedUnitRows(), entries + count);
      } else {
        for (std::uint64_t starts = units.starts; starts != 0; starts &= starts - 1) {
          const std::size_t unit = at + static_cast<std::size_t>(std::countr_zero(starts));
          entries[count++] = static_cast<std::uint16_t>(index.NormalisedIndexOf(bytes[unit], bytes[unit + 1]));
        }
      }
      at += kBlockBytes + (units.nextOpensOnSecondByte ? 1 : 0);
    } while (count < kRun && length - at > kBlockBytes);
    for (std::size_t i = 0; i < count; ++i) out = PutEscapeWord(index, entries[i], out);
  }
  return out;
}

// The normalisation's walk, one byte: a capital that starts a character is
// lowered, a digit that does becomes its numeral, a lead byte takes the
// next byte as it stands, and the result goes on to the splitting.
char* StreamingConversion::Normalise(unsigned char byte, char* out) {
  if (carry_.heldLead >= 0) {
    out = Split(static_cast<unsigned char>(carry_.heldLead), out);
    carry_.heldLead = -1;
    return Split(byte, out);
  }
  if (IsLeadByte(byte)) {
    carry_.heldLead = byte;
    return out;
  }
  if (byte >= '0' && byte <= '9') {
    const std::string_view numeral = kNumeralPairs[byte - '0'].numeral;
    out = Split(static_cast<unsigned char>(numeral[0]), out);
    return Split(static_cast<unsigned char>(numeral[1]), out);
  }
  return Split(FoldAsciiCase(byte), out);
}

// The splitting, one normalised byte: a lead byte waits for the byte that
// completes its pair, a CR for an LF; anything else is a unit.
char* StreamingConversion::Split(unsigned char byte, char* out) {
  const EscapeIndex& index = TheEscapeIndex();
  if (carry_.openUnit >= 0) {
    const auto first = static_cast<unsigned char>(carry_.openUnit);
    carry_.openUnit = -1;
    if (IsLeadByte(first) || byte == kLineFeed) return PutEscape(index, index.IndexOf(first, byte), out);
    out = PutEscape(index, first, out);  // a CR on its own
  }
  if (IsLeadByte(byte) || byte == kCarriageReturn) {
    carry_.openUnit = byte;
    return out;
  }
  return PutEscape(index, byte, out);
}

char* StreamingConversion::Convert(std::string_view text, char* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  std::size_t at = 0;
  while (at < length) {
    // Byte by byte only where a cut left something open, and at the end,
    // where what follows is not known yet.
    if (AtCleanCut() && length - at > kBlockBytes) {
      out = ConvertBlocks(bytes, length, at, out);
    } else {
      out = Normalise(bytes[at++], out);
    }
  }
  return out;
}

char* StreamingConversion::Finish(char* out) {
  // The normalisation drops a lead byte that ends the text; the splitting
  // makes a unit of a byte it was keeping open.
  if (carry_.openUnit >= 0) {
    out = PutEscape(TheEscapeIndex(), static_cast<unsigned char>(carry_.openUnit), out);
  }
  carry_ = Carry{};
  return out;
}

std::string ConvertInOnePass(std::string_view bytes) {
  std::string escapes(StreamingOutputRoom(bytes.size()), '\0');
  StreamingConversion conversion;
  char* end = conversion.Convert(bytes, escapes.data());
  end = conversion.Finish(end);
  escapes.resize(static_cast<std::size_t>(end - escapes.data()));
  return escapes;
}

}  // namespace uescape
