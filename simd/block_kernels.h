// The questions the conversions ask of 64 bytes of text at a time, each
// answered by a kernel written once over Highway's portable SIMD
// operations and compiled for every target that the build knows
// (simd_targets.h chooses among them once, at start). Masks have bit i set
// for byte i of the block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace uescape::simd {

constexpr std::size_t kBlockBytes = 64;

// What each byte of a block of UTF-8 is.
struct Utf8BlockBytes {
  std::uint64_t high;            // 80 to FF: not ASCII
  std::uint64_t continuations;   // 80 to BF
  std::uint64_t twoByteLeads;    // C2 to DF
  std::uint64_t threeByteLeads;  // E0 to EF
  std::uint64_t fourByteLeads;   // F0 to F4
  std::uint64_t otherHigh;       // C0, C1, F0 to FF: a four-byte sequence's lead, or no lead
  // E0, ED, F0 and F4 whose next byte (perhaps the one after the block)
  // is out of the narrower range that theirs must be in.
  std::uint64_t badSecondBytes;
  std::uint64_t carriageReturns;
  std::uint64_t lineFeeds;
};

// What a block of text that may hold escapes holds.
struct EscapeBlockBytes {
  std::uint64_t escapes;  // a backslash, "u" and four hexadecimal digits start here
  std::uint64_t high;     // 80 to FF: not ASCII
};

// A value for each byte, 64-byte aligned, for a lookup of every byte of a
// block at once.
struct alignas(64) ByteTable {
  std::uint8_t values[256];
};

// What the first byte of a unit of code page 936 makes of its unit's
// entry: `rowLow` and `rowHigh` are the bytes of its row, `mask` the part
// of the next byte added to it (the entry is below 65,536).
struct UnitRows {
  ByteTable rowLow, rowHigh, mask;
};

// One target's kernels.
struct BlockKernels {
  // The bytes of the 64 at `block` from `low` to `high`, both included.
  std::uint64_t (*bytesBetween)(const unsigned char* block, unsigned char low, unsigned char high);
  // What each of the 64 bytes at `block` is, as UTF-8; reads one byte
  // past the block.
  Utf8BlockBytes (*scanUtf8)(const unsigned char* block);
  // The code point of the sequence of one to three bytes that would start
  // at each place of the 64 at `block` (whatever its bytes: the caller
  // knows which places start one); reads two bytes past the block.
  void (*codePoints)(const unsigned char* block, std::uint16_t codePoints[kBlockBytes]);
  // Where escapes start among the 64 bytes at `block`, with the value of
  // the four digits after each place (whatever its bytes: the caller knows
  // which places start an escape); reads five bytes past the block.
  EscapeBlockBytes (*escapeValues)(const unsigned char* block, std::uint16_t values[kBlockBytes]);
  // How many of the `size` bytes at `bytes` are ASCII before the first
  // that is not.
  std::size_t (*asciiPrefix)(const unsigned char* bytes, std::size_t size);
  // Where the target packs lanes in one instruction (null elsewhere,
  // where a table does better): the code points of the sequences of one
  // to three bytes that would start at the places `starts` among the 64 at
  // `block` (whatever their bytes, as codePoints gives them), packed
  // together at `to`; returns how many. Stores 64 places from `to`
  // whatever the count; reads two bytes past the block.
  std::size_t (*packedCodePoints)(const unsigned char* block, std::uint64_t starts, std::uint16_t* to);
  // The same targets alone: the entries of the units that start at
  // `starts` among the 64 at `block` (the row of each unit's first byte,
  // plus the next byte as its mask keeps it), packed together at `to`;
  // returns how many. Stores 64 places from `to`; reads one byte past the
  // block.
  std::size_t (*packedUnitEntries)(const unsigned char* block, std::uint64_t starts, const UnitRows& rows,
                                   std::uint16_t* to);
  // The same targets alone: writes the own escapes of `count` code points
  // up to U+FFFF (ASCII as it stands, any other character as "\u" and four
  // uppercase hexadecimal digits) and returns the end. Reads up to seven
  // places past them. Writes 64 bytes from the start of each eight's
  // escapes but the last eight's, whose store writes its escapes alone:
  // the caller has room for 64 bytes from the start of any eight's
  // escapes but the last's.
  char* (*ownEscapesOfCodePoints)(const std::uint16_t* codePoints, std::size_t count, char* out);
  // The same targets alone (null elsewhere): writes the UTF-8 of a block
  // of ASCII with escapes at `escapes` whose values are `values` (as
  // escapeValues gives them), each escape decoded and every other byte as
  // it stands, up to an escape that runs past the block; sets `taken` to
  // how many of the block's bytes that is, and returns the end. Returns
  // null, having written nothing, where an escape is of a surrogate.
  char* (*utf8OfEscapeBlock)(const unsigned char* block, std::uint64_t escapes,
                             const std::uint16_t values[kBlockBytes], std::size_t& taken, char* out);
};

// The kernels of the target in use.
extern const BlockKernels* chosenKernels;
inline const BlockKernels& Kernels() { return *chosenKernels; }

}  // namespace uescape::simd
