// A 64-byte block of UTF-8, all 64 places at once: what each byte is, as
// masks with bit i for byte i, and the code point of the sequence of one
// to three bytes that would start at each place. With SSE2, 16 bytes go at
// a time for the masks and eight places at a time, in 16-bit lanes, for
// the code points; other processors, and builds configured with
// UESCAPE_PORTABLE_BLOCKS (as the engine's block scans), answer with the
// engine's plain C++ block questions and work the code points out one
// place at a time, with the same results.
#pragma once

#include <bit>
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

// Where the characters that end in `block` start, when it holds nothing
// but well-formed sequences of one to three bytes: `starts` has a bit for
// each, and `end` is the place of a last character that runs past the
// block, which is left out (64 where none does). Returns false for a block
// with anything else (a four-byte sequence, a byte that begins none, a
// continuation byte out of place, an overlong form or a surrogate), which
// the caller reads one character at a time.
inline bool WellFormedStarts(const unsigned char* block, const Utf8BlockBytes& kinds, std::uint64_t& starts,
                             std::size_t& end) {
  starts = ~std::uint64_t{0};
  end = kBlockBytes;
  // ASCII alone: every byte is a character.
  if (kinds.high == 0) return true;
  // Four-byte sequences and bytes that begin none: one at a time.
  if (kinds.otherHigh != 0) return false;
  starts = ~kinds.continuations;
  if (starts == 0) return false;
  // A last character that runs past the block is left to the next.
  const std::size_t last = kBlockBytes - 1 - static_cast<std::size_t>(std::countl_zero(starts));
  const unsigned char lead = block[last];
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
  if (last + length > kBlockBytes) end = last;
  const std::uint64_t taken = end == kBlockBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << end) - 1;
  starts &= taken;
  // Each lead byte is followed by as many continuation bytes as it
  // announces, and every continuation byte follows one. (A lead byte of
  // the last two places that owes bytes past the block is the last
  // character, left out; any other owes the byte at 63 too.)
  const std::uint64_t owed =
      ((kinds.twoByteLeads | kinds.threeByteLeads) & taken) << 1 | (kinds.threeByteLeads & taken) << 2;
  if ((kinds.continuations & taken) != owed) return false;
  if ((kinds.checkedLeads & taken) != 0) {
    // E0 must not begin an overlong form, nor ED a surrogate.
    TailBuffer unused;
    const TextBlock scan(block, kBlockBytes, unused);
    const std::uint64_t lowSeconds = scan.BytesBetween(0x80, 0x9F);
    const std::uint64_t overlong = (scan.BytesEqualTo(0xE0) & taken) << 1 & lowSeconds;
    const std::uint64_t surrogates = (scan.BytesEqualTo(0xED) & taken) << 1 & kinds.continuations & ~lowSeconds;
    if ((overlong | surrogates) != 0) return false;
  }
  return true;
}

}  // namespace uescape
