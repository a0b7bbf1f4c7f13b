// A 64-byte block of UTF-8, all 64 places at once: what each byte is, as
// masks with bit i for byte i, and the code point of the sequence of one
// to three bytes that would start at each place, both from the block
// kernels of the SIMD target in use.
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
