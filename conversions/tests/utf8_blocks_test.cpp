// What the block kernels say of a block of UTF-8, byte by byte, against
// each kind of byte written out by its range: every byte value at places
// that begin, end and cross each width of vector, amid bytes of every
// other kind. The conversions' own tests reach the kernels only through
// blocks that hold well-formed text, where some answers never matter.
#include "conversions/utf8_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "tests/support/byte_strings.h"

namespace uescape {
namespace {

// The block, with the two readable bytes after it that the code points
// may read.
using Block = std::array<unsigned char, kBlockBytes + 2>;

struct ByteKind {
  const char* name;
  std::uint64_t Utf8BlockBytes::*mask;
  bool (*is)(unsigned byte, unsigned next);
};

const ByteKind kKinds[] = {
    {"high", &Utf8BlockBytes::high, [](unsigned b, unsigned) { return b >= 0x80; }},
    {"continuations", &Utf8BlockBytes::continuations, [](unsigned b, unsigned) { return b >= 0x80 && b <= 0xBF; }},
    {"twoByteLeads", &Utf8BlockBytes::twoByteLeads, [](unsigned b, unsigned) { return b >= 0xC2 && b <= 0xDF; }},
    {"threeByteLeads", &Utf8BlockBytes::threeByteLeads, [](unsigned b, unsigned) { return b >= 0xE0 && b <= 0xEF; }},
    {"fourByteLeads", &Utf8BlockBytes::fourByteLeads, [](unsigned b, unsigned) { return b >= 0xF0 && b <= 0xF4; }},
    {"otherHigh", &Utf8BlockBytes::otherHigh, [](unsigned b, unsigned) { return b == 0xC0 || b == 0xC1 || b >= 0xF0; }},
    {"badSecondBytes", &Utf8BlockBytes::badSecondBytes,
     [](unsigned b, unsigned next) {
       return (b == 0xE0 && next >= 0x80 && next <= 0x9F) || (b == 0xED && next >= 0xA0 && next <= 0xBF) ||
              (b == 0xF0 && next >= 0x80 && next <= 0x8F) || (b == 0xF4 && next >= 0x90 && next <= 0xBF);
     }},
    {"carriageReturns", &Utf8BlockBytes::carriageReturns, [](unsigned b, unsigned) { return b == '\r'; }},
    {"lineFeeds", &Utf8BlockBytes::lineFeeds, [](unsigned b, unsigned) { return b == '\n'; }},
};

// Bytes that text is made of most (ASCII, continuations and the leads of
// two- and three-byte sequences but E0 and ED), and a block made of them
// alone, which the kernels tell apart from one with any other byte.
bool IsCommonByte(unsigned b) { return b < 0xC0 || (b >= 0xC2 && b <= 0xEF && b != 0xE0 && b != 0xED); }

TEST(Utf8Blocks, EachByteIsOfTheKindsItsValueMakesItWhereverItIs) {
  // Places at each end of a vector of 16, 32 and 64 bytes.
  const std::size_t places[] = {0, 1, 15, 16, 31, 32, 47, 48, 62, 63};
  // Around the byte, every byte value in turn, so each lane sees every
  // kind; or every common one, so that the byte alone decides whether the
  // block is common.
  for (const bool commonAround : {false, true}) {
    for (unsigned value = 0; value < 0x100; ++value) {
      for (const std::size_t place : places) {
        Block block;
        for (std::size_t i = 0, next = value * 7; i < block.size(); ++i, next += 37) {
          while (commonAround && !IsCommonByte(next & 0xFF)) ++next;
          block[i] = static_cast<unsigned char>(next);
        }
        block[place] = static_cast<unsigned char>(value);
        const Utf8BlockBytes kinds = ScanUtf8Block(block.data());
        for (std::size_t i = 0; i < kBlockBytes; ++i) {
          for (const ByteKind& kind : kKinds) {
            ASSERT_EQ((kinds.*kind.mask >> i & 1) != 0, kind.is(block[i], block[i + 1]))
                << kind.name << " of byte " << testing::ToHex(std::string(1, static_cast<char>(block[i])))
                << " at place " << i << (commonAround ? ", amid common bytes" : "");
          }
        }
      }
    }
  }
}

// E0, ED, F0 and F4 are told bad by the byte after them, which for the
// block's last place is the byte after the block: every such byte, at the
// places at each end of a vector.
TEST(Utf8Blocks, ALeadWithANarrowerRangeIsToldByTheByteAfterIt) {
  const ByteKind& bad = *std::find_if(std::begin(kKinds), std::end(kKinds), [](const ByteKind& kind) {
    return std::string(kind.name) == "badSecondBytes";
  });
  for (const unsigned lead : {0xE0u, 0xE1u, 0xEDu, 0xEEu, 0xF0u, 0xF1u, 0xF4u}) {
    for (unsigned next = 0; next < 0x100; ++next) {
      for (const std::size_t place : {0, 1, 15, 16, 31, 32, 47, 48, 62, 63}) {
        Block block;
        block.fill('a');
        block[place] = static_cast<unsigned char>(lead);
        block[place + 1] = static_cast<unsigned char>(next);
        const Utf8BlockBytes kinds = ScanUtf8Block(block.data());
        ASSERT_EQ(kinds.badSecondBytes, bad.is(lead, next) ? std::uint64_t{1} << place : 0)
            << "lead " << std::hex << lead << ", next " << next << std::dec << ", at place " << place;
      }
    }
  }
}

// The sequence of one to three bytes starting at `at`, read literally.
std::uint16_t LiteralCodePoint(const unsigned char* at) {
  if (at[0] < 0x80) return at[0];
  if (at[0] < 0xE0) return static_cast<std::uint16_t>((at[0] & 0x1F) << 6 | (at[1] & 0x3F));
  return static_cast<std::uint16_t>((at[0] & 0x0F) << 12 | (at[1] & 0x3F) << 6 | (at[2] & 0x3F));
}

TEST(Utf8Blocks, EachPlaceStartingASequenceGivesItsCodePoint) {
  // One-, two- and three-byte characters, side by side, so that each
  // kind falls at every place and runs across every vector's end.
  for (const char32_t codePoint : {U'A', U'\u00E9', U'\u07FF', U'\u0800', U'\u4E2D', U'\uFFFD'}) {
    const std::string character = testing::Utf8Of(codePoint);
    for (std::size_t shift = 0; shift < 3; ++shift) {
      Block block;
      std::string text(shift, 'a');
      while (text.size() < block.size()) text += character + "\xE6\x96\x87" "b\xC3\xA4";
      std::copy_n(text.begin(), block.size(), block.begin());
      std::uint16_t codePoints[kBlockBytes];
      BlockCodePoints(block.data(), codePoints);
      for (std::size_t place = 0; place < kBlockBytes; ++place) {
        if ((block[place] & 0xC0) == 0x80) continue;  // a continuation: no sequence starts here
        ASSERT_EQ(codePoints[place], LiteralCodePoint(block.data() + place))
            << "at place " << place << " of U+" << std::hex << static_cast<std::uint32_t>(codePoint);
      }
    }
  }
}

}  // namespace
}  // namespace uescape
