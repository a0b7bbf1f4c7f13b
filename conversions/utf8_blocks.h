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

// `block` has at least one readable byte after its 64.
inline Utf8BlockBytes ScanUtf8Block(const unsigned char* block) { return simd::Kernels().scanUtf8(block); }

// `block` has at least two readable bytes after its 64.
inline void BlockCodePoints(const unsigned char* block, std::uint16_t codePoints[kBlockBytes]) {
  simd::Kernels().codePoints(block, codePoints);
}

// Where the characters that end in a block start (`kinds`, as
// ScanUtf8Block gives them), when it holds nothing but well-formed
// sequences: `starts` has a bit for each, and `end` is the place of a
// last character that runs past the block, which is left out (64 where
// none does). Returns false for a block with anything else (a
// byte that begins none, a continuation byte out of place, an overlong
// form, a surrogate or a code point past U+10FFFF), which the caller reads
// one character at a time.
inline bool WellFormedStarts(const Utf8BlockBytes& kinds, std::uint64_t& starts, std::size_t& end) {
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
  // E0 must not begin an overlong form, nor ED a surrogate; F0 must not
  // begin an overlong form, nor F4 a code point past U+10FFFF.
  return (kinds.badSecondBytes & taken) == 0;
}

// A block (`kinds`) of a run after its first: where the block before it
// ended, its characters all taken, the last perhaps with bytes of this
// block (`owed`: their places here). When it holds nothing but
// well-formed sequences and those owed bytes, `starts` has a bit for each
// of its characters, the last included when it runs past the block, and
// `owedNext` the places of the next block that its bytes take (one or
// two: the packing of code points reads two bytes past a block). Returns
// false for any other block, and for one with a four-byte sequence from
// its last place (own escapes give it two places, the second past the
// block), which the caller then reads.
inline bool WellFormedAfter(const Utf8BlockBytes& kinds, std::uint64_t owed, std::uint64_t& starts,
                            std::uint64_t& owedNext) {
  const std::uint64_t leads = kinds.twoByteLeads | kinds.threeByteLeads | kinds.fourByteLeads;
  const std::uint64_t longer = kinds.threeByteLeads | kinds.fourByteLeads;
  if ((kinds.otherHigh & ~kinds.fourByteLeads) != 0 || kinds.badSecondBytes != 0 || kinds.fourByteLeads >> 63 != 0 ||
      kinds.continuations != (leads << 1 | longer << 2 | kinds.fourByteLeads << 3 | owed)) {
    return false;
  }
  starts = ~kinds.continuations;
  owedNext = leads >> 63 | longer >> 62 | kinds.fourByteLeads >> 61;
  return true;
}

// Where a run of blocks ends before the block at `at`: the bytes there
// that the last block's last character owes (`owed`, as WellFormedAfter
// gives it: the first one or two places) are taken where they are
// continuation bytes, and `at` moves past them; returns 0. Where they are
// not, the character is cut short: `at` goes back to its start in the
// last block (at `lastBlock`, its characters `starts`), for the caller to
// find it malformed, and the count of its places among the block's packed
// `places` (one, or two for own escapes' surrogates) is returned, for the
// run to leave out.
inline std::size_t EndRunOfBlocks(const unsigned char* bytes, std::size_t& at, std::uint64_t owed,
                                  std::size_t lastBlock, std::uint64_t starts, std::uint64_t places) {
  const auto owedBytes = static_cast<std::size_t>(std::bit_width(owed));
  for (std::size_t i = 0; i < owedBytes; ++i) {
    if ((bytes[at + i] & 0xC0) != 0x80) {
      const auto last = static_cast<std::size_t>(std::bit_width(starts)) - 1;
      at = lastBlock + last;
      return static_cast<std::size_t>(std::popcount(places >> last));
    }
  }
  at += owedBytes;
  return 0;
}

// The code point of the well-formed four-byte sequence at `bytes`.
inline char32_t FourByteCodePoint(const unsigned char* bytes) {
  return static_cast<char32_t>(bytes[0] & 0x07) << 18 | static_cast<char32_t>(bytes[1] & 0x3F) << 12 |
         static_cast<char32_t>(bytes[2] & 0x3F) << 6 | static_cast<char32_t>(bytes[3] & 0x3F);
}

}  // namespace uescape
