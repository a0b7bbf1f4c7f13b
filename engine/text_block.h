// 64 bytes of a text at a time, and the few questions the scans ask of
// them, each answered as a mask with bit i set for byte i, by the block
// kernels of the SIMD target in use (simd/block_kernels.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/character_walk.h"
#include "simd/block_kernels.h"

namespace uescape {

constexpr std::size_t kBlockBytes = simd::kBlockBytes;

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

  std::uint64_t BytesEqualTo(unsigned char value) const { return BytesBetween(value, value); }

  // The bytes from `low` to `high`, both included.
  std::uint64_t BytesBetween(unsigned char low, unsigned char high) const {
    if (high < low) return 0;
    return simd::Kernels().bytesBetween(data_, low, high) & valid_;
  }

  // The bytes that take the byte after them into one character.
  std::uint64_t LeadBytes() const { return BytesBetween(kFirstLeadByte, 0xFF); }

 private:
  const unsigned char* data_;
  std::uint64_t valid_;
};

}  // namespace uescape
