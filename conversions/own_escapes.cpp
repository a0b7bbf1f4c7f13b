#include "conversions/own_escapes.h"

#include <bit>
#include <cstring>

#include "cp936/cp936_codec.h"
#include "conversions/utf8_blocks.h"
#include "conversions/utf8_sequence.h"
#include "engine/entry_word.h"
#include "engine/text_block.h"

namespace uescape {
namespace {

constexpr unsigned char kFirstAbove = 0x80;  // the first byte that is not ASCII
constexpr char32_t kNoCharacter = 0xFFFD;    // what the codec reads a byte that begins none as

// "\u" and four uppercase hexadecimal digits.
char* PutEscapeOfUnit(std::uint32_t unit, char* out) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  const char escape[6] = {'\\', 'u', kDigits[unit >> 12 & 0xF], kDigits[unit >> 8 & 0xF],
                          kDigits[unit >> 4 & 0xF], kDigits[unit & 0xF]};
  std::memcpy(out, escape, sizeof escape);
  return out + sizeof escape;
}

// Copies the ASCII bytes at `at` as they stand; stops at the first byte
// that is not ASCII.
inline void CopyAscii(const unsigned char* bytes, std::size_t size, std::size_t& at, char*& out) {
  const std::size_t ascii = simd::Kernels().asciiPrefix(bytes + at, size - at);
  std::memcpy(out, bytes + at, ascii);
  at += ascii;
  out += ascii;
}

}  // namespace

// What each code point up to U+FFFF gives, ready to be stored whole: its
// byte for ASCII, its escape for any other, with the length that counts
// (a character's whole entry is stored, and the next overwrites the rest).
// Worked out once, at the first conversion, into memory that the program
// has from its start (64 K entries of 8 bytes), which is faster to look up
// than to work the digits out again for each character.
struct OwnEscapeEntry {
  char bytes[7];
  std::uint8_t length;
};

namespace {

const OwnEscapeEntry* OwnEscapeEntries() {
  static OwnEscapeEntry entries[0x10000];
  static const bool filled = [] {
    for (std::uint32_t codePoint = 0; codePoint <= 0xFFFF; ++codePoint) {
      OwnEscapeEntry& entry = entries[codePoint];
      if (codePoint < kFirstAbove) {
        entry.bytes[0] = static_cast<char>(codePoint);
        entry.length = 1;
      } else {
        PutEscapeOfUnit(codePoint, entry.bytes);
        entry.length = 6;
      }
    }
    return true;
  }();
  static_cast<void>(filled);
  return entries;
}

}  // namespace

char* PutOwnEscape(char32_t codePoint, char* out) {
  if (codePoint <= 0xFFFF) return PutEscapeOfUnit(codePoint, out);
  const char32_t beyond = codePoint - 0x10000;
  out = PutEscapeOfUnit(0xD800 + (beyond >> 10), out);
  return PutEscapeOfUnit(0xDC00 + (beyond & 0x3FF), out);
}

OwnEscapes::OwnEscapes(TextEncoding from, Carry carry)
    : from_(from), carry_(carry), entries_(OwnEscapeEntries()) {}

// Where the target packs lanes in one instruction: the block at `at`
// (whose starts and end the caller has found) and the blocks after it
// that hold well-formed sequences alone, their code points packed together
// and escaped a few hundred at a time, so that the loop that escapes them
// ends (and its end is guessed wrong) once a run, not once a block. A
// four-byte sequence takes two places, its surrogates', and the place
// after its lead (a continuation byte) packs the second. Stops before a
// block that holds anything else, which the caller then reads; or, where
// the last block's last character runs past it and the bytes it owes are
// not there, at that character, which the caller then finds malformed.
char* OwnEscapes::OwnEscapesOfRun(const unsigned char* bytes, std::size_t size, std::size_t& at,
                                  std::uint64_t starts, std::uint64_t fourByteStarts, std::size_t end,
                                  char* out) const {
  const simd::BlockKernels& kernels = simd::Kernels();
  constexpr std::size_t kRun = 512;
  // A block's packing stores 64 places, and the escaping reads seven past.
  std::uint16_t codePoints[kRun + kBlockBytes + 8];
  std::size_t count = 0;
  // The first block leaves a last character that runs past it to the
  // next, as the caller found; from there blocks are 64 bytes apart, so
  // that where one starts does not wait for what the last one holds, and
  // a character that runs past its block is taken there, its other bytes
  // owed by the next.
  std::size_t step = end;
  std::uint64_t owed = 0;
  for (;;) {
    const unsigned char* const block = bytes + at;
    const std::uint64_t places = starts | fourByteStarts << 1;
    const std::size_t packed = kernels.packedCodePoints(block, places, codePoints + count);
    for (std::uint64_t rest = fourByteStarts; rest != 0; rest &= rest - 1) {
      const auto place = static_cast<std::size_t>(std::countr_zero(rest));
      const char32_t beyond = FourByteCodePoint(block + place) - 0x10000;
      std::uint16_t* const pair = codePoints + count + std::popcount(places & ((std::uint64_t{1} << place) - 1));
      pair[0] = static_cast<std::uint16_t>(0xD800 + (beyond >> 10));
      pair[1] = static_cast<std::uint16_t>(0xDC00 + (beyond & 0x3FF));
    }
    count += packed;
    at += step;
    std::uint64_t owedNext = 0;
    const bool more = count < kRun && size - at >= kBlockBytes + 2;
    Utf8BlockBytes kinds{};
    if (more) kinds = ScanUtf8Block(bytes + at);
    if (!more || !WellFormedAfter(kinds, owed, starts, owedNext)) {
      // The run ends; the last block's last character, when it runs past,
      // takes its owed bytes if they are there.
      count -= EndRunOfBlocks(bytes, at, owed, at - step, starts, places);
      break;
    }
    owed = owedNext;
    fourByteStarts = kinds.fourByteLeads;
    step = kBlockBytes;
  }
  // Each store but the last eight's writes 64 bytes from that eight's
  // start, at most 56 past its escapes. The room is 6 bytes for each byte
  // of the piece (and 12 more for a character carried in), the escapes of
  // UTF-8 take at most 3 (a two-byte character's six), and at least 66
  // bytes were there from the run's first block on: 198 bytes or more to
  // spare.
  return kernels.ownEscapesOfCodePoints(codePoints, count, out);
}

// Blocks of 64 bytes where at least two more follow (which the block's
// last character may take): ASCII alone is copied as it stands, and where
// the block holds nothing but well-formed sequences,
// the code points of all its characters are worked out at once. Anything
// else, and what is left at the end, one character at a time.
std::optional<std::size_t> OwnEscapes::ConvertUtf8(const unsigned char* bytes, std::size_t size,
                                                            std::size_t& at, char*& out) const {
  std::size_t oneAtATimeUntil = 0;
  while (at < size) {
    if (at >= oneAtATimeUntil && size - at >= kBlockBytes + 2) {
      const unsigned char* const block = bytes + at;
      const Utf8BlockBytes kinds = ScanUtf8Block(block);
      if (kinds.high == 0) {
        std::memcpy(out, block, kBlockBytes);
        out += kBlockBytes;
        at += kBlockBytes;
        continue;
      }
      std::uint64_t starts;
      std::size_t end;
      if (WellFormedStarts(kinds, starts, end)) {
        // Four-byte sequences, rarer, are worked out where they are.
        const std::uint64_t fourByteStarts = kinds.fourByteLeads & starts;
        if (simd::Kernels().packedCodePoints != nullptr) {
          out = OwnEscapesOfRun(bytes, size, at, starts, fourByteStarts, end, out);
          continue;
        }
        std::uint16_t codePoints[kBlockBytes];
        BlockCodePoints(block, codePoints);
        // Locals, which the stores through `out` cannot change.
        char* put = out;
        const OwnEscapeEntry* const entries = entries_;
        auto putEntry = [&put, entries](std::uint16_t codePoint) {
          put = EntryWord<OwnEscapeEntry>(entries[codePoint]).Put(put);
        };
        if (fourByteStarts == 0) {
          for (std::uint64_t rest = starts; rest != 0; rest &= rest - 1) {
            putEntry(codePoints[std::countr_zero(rest)]);
          }
        } else {
          for (std::uint64_t rest = starts; rest != 0; rest &= rest - 1) {
            const auto place = static_cast<std::size_t>(std::countr_zero(rest));
            if ((fourByteStarts >> place & 1) != 0) {
              put = PutOwnEscape(FourByteCodePoint(block + place), put);
            } else {
              putEntry(codePoints[place]);
            }
          }
        }
        out = put;
        at += end;
        continue;
      }
      oneAtATimeUntil = at + kBlockBytes;
    }
    if (bytes[at] < kFirstAbove) {
      *out++ = static_cast<char>(bytes[at++]);
      continue;
    }
    char32_t codePoint;
    const int length = NextSequence(bytes + at, size - at, codePoint);
    if (length < 0) return at;
    if (length == 0) return std::nullopt;  // cut short: the rest may come next
    out = PutOwnEscape(codePoint, out);
    at += static_cast<std::size_t>(length);
  }
  return std::nullopt;
}

std::optional<std::size_t> OwnEscapes::ConvertGbk(const unsigned char* bytes, std::size_t size,
                                                           std::size_t& at, char*& out) const {
  while (at < size) {
    CopyAscii(bytes, size, at, out);
    while (at < size && bytes[at] >= kFirstAbove) {
      // A lead byte (81 to FE) whose next byte has not come yet.
      if (bytes[at] != 0x80 && bytes[at] != 0xFF && size - at < 2) return std::nullopt;
      char32_t codePoint;
      const int length = DecodeCharacter(bytes + at, size - at, codePoint);
      // The codec reads a byte that begins no character as U+FFFD, which
      // no byte or pair of code page 936 stands for.
      if (codePoint == kNoCharacter) return at;
      out = EntryWord<OwnEscapeEntry>(entries_[codePoint]).Put(out);
      at += static_cast<std::size_t>(length);
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> OwnEscapes::ConvertSome(const unsigned char* bytes, std::size_t size,
                                                            std::size_t& at, char*& out) const {
  return from_ == TextEncoding::kUtf8 ? ConvertUtf8(bytes, size, at, out) : ConvertGbk(bytes, size, at, out);
}

ConversionResult OwnEscapes::Malformed(std::int64_t at, char* out) {
  carry_ = Carry{};
  given_ = 0;
  return {out, at};
}

ConversionResult OwnEscapes::Convert(std::string_view text, char* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const std::int64_t base = given_;
  given_ += static_cast<std::int64_t>(size);
  std::size_t at = 0;

  if (carry_.partialLength != 0) {
    // A character that the last cut left unfinished, given its next bytes
    // one at a time until it is whole (or turns out to be malformed).
    unsigned char character[4];
    std::size_t length = carry_.partialLength;
    std::memcpy(character, carry_.partial, length);
    const std::int64_t lead = base - static_cast<std::int64_t>(length);
    for (;;) {
      if (at == size) {  // still cut short: all of it waits for the next piece
        std::memcpy(carry_.partial, character, length);
        carry_.partialLength = static_cast<std::uint8_t>(length);
        return {out, std::nullopt};
      }
      character[length++] = bytes[at++];
      std::size_t taken = 0;
      if (ConvertSome(character, length, taken, out)) return Malformed(lead, out);
      if (taken == length) break;
    }
    carry_.partialLength = 0;
  }

  if (const std::optional<std::size_t> malformed = ConvertSome(bytes, size, at, out)) {
    return Malformed(base + static_cast<std::int64_t>(*malformed), out);
  }
  if (at < size) {
    carry_.partialLength = static_cast<std::uint8_t>(size - at);
    std::memcpy(carry_.partial, bytes + at, size - at);
  }
  return {out, std::nullopt};
}

ConversionResult OwnEscapes::Finish(char* out) {
  if (carry_.partialLength != 0) return Malformed(given_ - carry_.partialLength, out);
  carry_ = Carry{};
  given_ = 0;
  return {out, std::nullopt};
}

ConvertedText ConvertToOwnEscapesInOnePass(std::string_view text, TextEncoding from) {
  return ConvertInOnePass(OwnEscapes(from), text);
}

}  // namespace uescape
