// A 64-byte block of UTF-8, all 64 places at once: what each byte is, as
// masks with bit i for byte i, and the code point of the sequence of one
// to three bytes that would start at each place (four-byte sequences are
// rarer, and worked out where they are), both from the block kernels of
// the SIMD target in use.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/text_block.h"
#include "simd/block_kernels.h"

namespace uescape {

using simd::Utf8BlockBytes;

inline Utf8BlockBytes ScanUtf8Block(const unsigned char* block) { return simd::Kernels().scanUtf8(block); }

// `block` has at least two readable bytes after its 64.
inline void BlockCodePoints(const unsigned char* block, std::uint16_t codePoints[kBlockBytes]) {
  simd::Kernels().codePoints(block, codePoints);
}

// Where the characters that end in `block` start, when it holds nothing
// but well-formed sequences: `starts` has a bit for each, and `end` is the
// place of a last character that runs past the block, which is left out
// (64 where none does). Returns false for a block with anything else (a
// byte that begins none, a continuation byte out of place, an overlong
// form, a surrogate or a code point past U+10FFFF), which the caller reads
// one character at a time.
inline bool WellFormedStarts(const unsigned char* block, const Utf8BlockBytes& kinds, std::uint64_t& starts,
                             std::size_t& end) {
  starts = ~std::uint64_t{0};
  end = kBlockBytes;
  // ASCII alone: every byte is a character.
  if (kinds.high == 0) return true;
  // C0, C1 and F5 to FF begin nothing.
  if ((kinds.otherHigh & ~kinds.fourByteLeads) != 0) return false;
  starts = ~kinds.continuations;
  if (starts == 0) return false;
  // A last character that runs past the block is left to the next.
  // (Told by the masks, not by loading the last lead: the next block's
  // place waits for this.)
  const std::uint64_t runsPast = (kinds.twoByteLeads | kinds.threeByteLeads | kinds.fourByteLeads) >> 63 |
                                 (kinds.threeByteLeads | kinds.fourByteLeads) >> 62 | kinds.fourByteLeads >> 61;
  if (runsPast != 0) end = kBlockBytes - 1 - static_cast<std::size_t>(std::countl_zero(starts));
  const std::uint64_t taken = end == kBlockBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << end) - 1;
  starts &= taken;
  // Each lead byte is followed by as many continuation bytes as it
  // announces, and every continuation byte follows one. (A lead byte of
  // the last three places that owes bytes past the block is the last
  // character, left out; any other owes the byte at 63 too.)
  const std::uint64_t leads = (kinds.twoByteLeads | kinds.threeByteLeads | kinds.fourByteLeads) & taken;
  const std::uint64_t longer = (kinds.threeByteLeads | kinds.fourByteLeads) & taken;
  const std::uint64_t owed = leads << 1 | longer << 2 | (kinds.fourByteLeads & taken) << 3;
  if ((kinds.continuations & taken) != owed) return false;
  if ((kinds.checkedLeads & taken) != 0) {
    // E0 must not begin an overlong form, nor ED a surrogate; F0 must not
    // begin an overlong form, nor F4 a code point past U+10FFFF.
    TailBuffer unused;
    const TextBlock scan(block, kBlockBytes, unused);
    const std::uint64_t to9F = scan.BytesBetween(0x80, 0x9F);
    const std::uint64_t to8F = scan.BytesBetween(0x80, 0x8F);
    const std::uint64_t seconds = kinds.continuations;
    const std::uint64_t bad = ((scan.BytesEqualTo(0xE0) & taken) << 1 & to9F) |
                              ((scan.BytesEqualTo(0xED) & taken) << 1 & seconds & ~to9F) |
                              ((scan.BytesEqualTo(0xF0) & taken) << 1 & to8F) |
                              ((scan.BytesEqualTo(0xF4) & taken) << 1 & seconds & ~to8F);
    if (bad != 0) return false;
  }
  return true;
}

// The code point of the well-formed four-byte sequence at `bytes`.
inline char32_t FourByteCodePoint(const unsigned char* bytes) {
  return static_cast<char32_t>(bytes[0] & 0x07) << 18 | static_cast<char32_t>(bytes[1] & 0x3F) << 12 |
         static_cast<char32_t>(bytes[2] & 0x3F) << 6 | static_cast<char32_t>(bytes[3] & 0x3F);
}

}  // namespace uescape
