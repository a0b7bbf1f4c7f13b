// A 64-byte block of UTF-8, all 64 places at once: what each byte is, as
// masks with bit i for byte i, and the code point of the sequence of one
// to three bytes that would start at each place. With SSE2, 16 bytes go at
// a time for the masks and eight places at a time, in 16-bit lanes, for
// the code points; other processors, and builds configured with
// UESCAPE_PORTABLE_BLOCKS (as the engine's block scans), answer with the
// engine's plain C++ block questions and work the code points out one
// place at a time, with the same results.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/text_block.h"

namespace uescape {

struct Utf8BlockBytes {
  std::uint64_t high;            // 80 to FF: not ASCII
  std::uint64_t continuations;   // 80 to BF
  std::uint64_t twoByteLeads;    // C2 to DF
  std::uint64_t threeByteLeads;  // E0 to EF
  std::uint64_t otherHigh;       // C0, C1, F0 to FF: a four-byte sequence's lead, or no lead
  std::uint64_t checkedLeads;    // E0 and ED, whose second byte has a narrower range
  std::uint64_t carriageReturns;
};

inline Utf8BlockBytes ScanUtf8Block(const unsigned char* block) {
  Utf8BlockBytes bytes{};
#if defined(UESCAPE_SSE2_BLOCKS)
  // Signed compares: 80 to FF are the bytes below zero, in order.
  auto below = [](int value) { return _mm_set1_epi8(static_cast<char>(value)); };
  for (int part = 0; part < 4; ++part) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    const auto mask = [&](__m128i yes) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(yes))) << (16 * part);
    };
    bytes.high |= mask(x);
    bytes.carriageReturns |= mask(_mm_cmpeq_epi8(x, below('\r')));
    bytes.continuations |= mask(_mm_cmplt_epi8(x, below(0xC0)));
    bytes.twoByteLeads |= mask(_mm_cmpgt_epi8(x, below(0xC1)));     // C2 and above, and ASCII
    bytes.threeByteLeads |= mask(_mm_cmpgt_epi8(x, below(0xDF)));   // E0 and above, and ASCII
    bytes.otherHigh |= mask(_mm_cmpgt_epi8(x, below(0xEF)));        // F0 and above, and ASCII
    bytes.checkedLeads |= mask(_mm_or_si128(_mm_cmpeq_epi8(x, below(0xE0)), _mm_cmpeq_epi8(x, below(0xED))));
  }
  const std::uint64_t fromC2 = bytes.twoByteLeads & bytes.high;
  const std::uint64_t fromE0 = bytes.threeByteLeads & bytes.high;
  const std::uint64_t fromF0 = bytes.otherHigh & bytes.high;
  bytes.twoByteLeads = fromC2 & ~fromE0;
  bytes.threeByteLeads = fromE0 & ~fromF0;
  bytes.otherHigh = (bytes.high & ~bytes.continuations & ~fromC2) | fromF0;
#else
  TailBuffer unused;
  const TextBlock scan(block, kBlockBytes, unused);
  bytes.high = scan.BytesBetween(0x80, 0xFF);
  bytes.carriageReturns = scan.BytesEqualTo('\r');
  if (bytes.high == 0) return bytes;
  bytes.continuations = scan.BytesBetween(0x80, 0xBF);
  bytes.twoByteLeads = scan.BytesBetween(0xC2, 0xDF);
  bytes.threeByteLeads = scan.BytesBetween(0xE0, 0xEF);
  bytes.otherHigh = scan.BytesBetween(0xC0, 0xC1) | scan.BytesBetween(0xF0, 0xFF);
  bytes.checkedLeads = scan.BytesEqualTo(0xE0) | scan.BytesEqualTo(0xED);
#endif
  return bytes;
}

// `block` has at least two readable bytes after its 64.
inline void BlockCodePoints(const unsigned char* block, std::uint16_t codePoints[kBlockBytes]) {
#if defined(UESCAPE_SSE2_BLOCKS)
  const __m128i zero = _mm_setzero_si128();
  const __m128i low6 = _mm_set1_epi16(0x3F);
  const __m128i low5 = _mm_set1_epi16(0x1F);
  const __m128i low4 = _mm_set1_epi16(0x0F);
  const __m128i belowTwo = _mm_set1_epi16(0x80);
  const __m128i belowThree = _mm_set1_epi16(0xDF);
  for (std::size_t place = 0; place < kBlockBytes; place += 8) {
    // Eight bytes from each of the three places: the last step reads up
    // to two bytes past the block.
    auto bytesFrom = [&](std::size_t offset) {
      return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(block + place + offset)), zero);
    };
    const __m128i lead = bytesFrom(0);
    const __m128i second = _mm_and_si128(bytesFrom(1), low6);
    const __m128i third = _mm_and_si128(bytesFrom(2), low6);
    const __m128i two = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(lead, low5), 6), second);
    const __m128i three = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(lead, low4), 12),
                                                    _mm_slli_epi16(second, 6)),
                                       third);
    const __m128i isOne = _mm_cmplt_epi16(lead, belowTwo);
    const __m128i isThree = _mm_cmpgt_epi16(lead, belowThree);
    const __m128i isTwo = _mm_andnot_si128(_mm_or_si128(isOne, isThree), _mm_set1_epi16(-1));
    const __m128i chosen = _mm_or_si128(_mm_or_si128(_mm_and_si128(lead, isOne), _mm_and_si128(three, isThree)),
                                        _mm_and_si128(two, isTwo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(codePoints + place), chosen);
  }
#else
  for (std::size_t place = 0; place < kBlockBytes; ++place) {
    const std::uint32_t lead = block[place];
    const std::uint32_t second = block[place + 1] & 0x3Fu;
    const std::uint32_t two = (lead & 0x1Fu) << 6 | second;
    const std::uint32_t three = (lead & 0x0Fu) << 12 | second << 6 | (block[place + 2] & 0x3Fu);
    const std::uint32_t code = lead < 0x80 ? lead : lead < 0xE0 ? two : three;
    codePoints[place] = static_cast<std::uint16_t>(code);
  }
#endif
}

}  // namespace uescape
