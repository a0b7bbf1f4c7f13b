// 64 bytes of a text at a time, and the few questions the scans ask of
// them, each answered as a mask with bit i set for byte i. With SSE2 (every
// x86-64 processor has it), or with WebAssembly SIMD where a WebAssembly
// build asks for it (-msimd128), a question takes four 16-byte compares;
// other processors, and builds configured with UESCAPE_PORTABLE_BLOCKS,
// answer it eight bytes at a time with 64-bit arithmetic in plain C++, with
// the same results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/character_walk.h"

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(UESCAPE_PORTABLE_BLOCKS)
#include <emmintrin.h>
#define UESCAPE_SSE2_BLOCKS 1
#elif defined(__wasm_simd128__) && !defined(UESCAPE_PORTABLE_BLOCKS)
#include <wasm_simd128.h>
#define UESCAPE_WASM_SIMD_BLOCKS 1
#endif

namespace uescape {

constexpr std::size_t kBlockBytes = 64;

// Which answers this build compiles: "SSE2", "WebAssembly SIMD" or "portable".
#if defined(UESCAPE_SSE2_BLOCKS)
inline constexpr char kBlockQuestions[] = "SSE2";
#elif defined(UESCAPE_WASM_SIMD_BLOCKS)
inline constexpr char kBlockQuestions[] = "WebAssembly SIMD";
#else
inline constexpr char kBlockQuestions[] = "portable";
#endif

// Room for the last, short block of a text, padded with zero bytes. One
// per walk, outside its loop, so that a block is only a pointer and a mask.
struct TailBuffer {
  unsigned char bytes[kBlockBytes];
};

class TextBlock {
 public:
  // `bytes` holds `available` readable bytes (any number); fewer than 64
  // are copied into `tail`.
  TextBlock(const unsigned char* bytes, std::size_t available, TailBuffer& tail) {
    if (available >= kBlockBytes) {
      data_ = bytes;
      valid_ = ~std::uint64_t{0};
    } else {
      std::memset(tail.bytes, 0, sizeof tail.bytes);
      std::memcpy(tail.bytes, bytes, available);
      data_ = tail.bytes;
      valid_ = (std::uint64_t{1} << available) - 1;
    }
  }

  // The bytes that belong to the text: all 64 but in a text's last block.
  std::uint64_t valid() const { return valid_; }

  std::uint64_t BytesEqualTo(unsigned char value) const {
#if defined(UESCAPE_SSE2_BLOCKS)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
    return Ask([&](__m128i x) { return _mm_cmpeq_epi8(x, wanted); });
#elif defined(UESCAPE_WASM_SIMD_BLOCKS)
    const v128_t wanted = wasm_u8x16_splat(value);
    return Ask([&](v128_t x) { return wasm_i8x16_eq(x, wanted); });
#else
    const std::uint64_t wanted = kOnes * value;
    return Ask([&](std::uint64_t word) { return ZeroBytes(word ^ wanted); });
#endif
  }

  // The bytes from `low` to `high`, both included.
  std::uint64_t BytesBetween(unsigned char low, unsigned char high) const {
#ifdef UESCAPE_SSE2_BLOCKS
    // SSE2 compares signed bytes: flipping the top bit of both sides turns
    // the unsigned order into the signed one.
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i below = _mm_set1_epi8(static_cast<char>(low ^ 0x80));
    const __m128i above = _mm_set1_epi8(static_cast<char>(high ^ 0x80));
    return Ask([&](__m128i x) {
      const __m128i y = _mm_xor_si128(x, flip);
      const __m128i outside = _mm_or_si128(_mm_cmplt_epi8(y, below), _mm_cmpgt_epi8(y, above));
      return _mm_xor_si128(outside, _mm_set1_epi8(-1));
    });
#elif defined(UESCAPE_WASM_SIMD_BLOCKS)
    // WebAssembly compares unsigned bytes as they are.
    const v128_t below = wasm_u8x16_splat(low);
    const v128_t above = wasm_u8x16_splat(high);
    return Ask([&](v128_t x) { return wasm_v128_and(wasm_u8x16_ge(x, below), wasm_u8x16_le(x, above)); });
#else
    // A byte is in the range when byte - low, wrapping, is at most
    // high - low: no borrow out of that byte in (high - low) - (byte - low).
    if (high < low) return 0;
    const std::uint64_t lows = kOnes * low;
    const std::uint64_t widths = kOnes * static_cast<unsigned char>(high - low);
    return Ask([&](std::uint64_t word) {
      const std::uint64_t offsets = SubtractBytes(word, lows);
      const std::uint64_t rest = SubtractBytes(widths, offsets);
      const std::uint64_t borrows = (~widths & offsets) | ((~widths | offsets) & rest);
      return ~borrows & kHighBits;
    });
#endif
  }

  // The bytes that take the byte after them into one character.
  std::uint64_t LeadBytes() const { return BytesBetween(kFirstLeadByte, 0xFF); }

 private:
#if defined(UESCAPE_SSE2_BLOCKS)
  // `test` answers for 16 bytes at once, with a byte of all ones for yes.
  template <class Test>
  std::uint64_t Ask(Test test) const {
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + 16 * part));
      const auto bits = static_cast<unsigned>(_mm_movemask_epi8(test(x)));
      mask |= static_cast<std::uint64_t>(bits) << (16 * part);
    }
    return mask & valid_;
  }
#elif defined(UESCAPE_WASM_SIMD_BLOCKS)
  // `test` answers for 16 bytes at once, with a byte of all ones for yes.
  template <class Test>
  std::uint64_t Ask(Test test) const {
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
      const v128_t x = wasm_v128_load(data_ + 16 * part);
      mask |= static_cast<std::uint64_t>(wasm_i8x16_bitmask(test(x))) << (16 * part);
    }
    return mask & valid_;
  }
#else
  // Eight bytes at a time in a 64-bit word, byte i in bits 8i to 8i + 7
  // whatever the processor's byte order. `test` answers for a word with the
  // top bit of each byte.
  static constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  static constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  static constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;

  template <class Test>
  std::uint64_t Ask(Test test) const {
    std::uint64_t mask = 0;
    for (std::size_t part = 0; part < kBlockBytes / 8; ++part) {
      std::uint64_t word = 0;
      for (std::size_t i = 0; i < 8; ++i) {
        word |= static_cast<std::uint64_t>(data_[8 * part + i]) << (8 * i);
      }
      // The top bits of the eight bytes, gathered into the top byte by one
      // multiplication (no two partial products meet), in byte order.
      const std::uint64_t bits = ((test(word) & kHighBits) >> 7) * 0x0102040810204080ull >> 56;
      mask |= bits << (8 * part);
    }
    return mask & valid_;
  }

  // The top bit of each zero byte.
  static std::uint64_t ZeroBytes(std::uint64_t word) {
    return ~(((word & kLowBits) + kLowBits) | word | kLowBits);
  }

  // Each byte of `a` less the same byte of `b`, wrapping, without borrows
  // between bytes.
  static std::uint64_t SubtractBytes(std::uint64_t a, std::uint64_t b) {
    return ((a | kHighBits) - (b & ~kHighBits)) ^ ((a ^ ~b) & kHighBits);
  }
#endif

  const unsigned char* data_;
  std::uint64_t valid_;
};

}  // namespace uescape
