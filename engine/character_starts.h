// The character walk, 64 bytes at a time.
//
// Walking byte by byte makes every step wait for the byte before it. But
// where characters start follows from masks: a byte after a non-lead byte
// always starts a character, so each run of lead bytes pairs up from its
// first byte, and one carry between blocks says whether a block opens on a
// second byte. With the starts known as bits, the text operations and the
// splitting into units look only at the bytes they care about.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/character_walk.h"
#include "engine/text_block.h"

namespace uescape {

// Where characters start in a block, and whether the next block opens on a
// second byte.
struct BlockStarts {
  std::uint64_t starts;
  bool nextOpensOnSecondByte;
};

// From a block's lead bytes and the bits of its bytes that belong to the
// text. Bit i stands for byte i; eight bytes show how it goes:
//
//   bytes       41 B0 A1 C4 E3 42 D6 D0   ("A", two characters, "B", one)
//   leads        .  1  1  1  1  .  1  1   runs of lead bytes at 1 and at 6
//   run starts   .  1  .  .  .  .  1  .
//   even runs    .  .  .  .  .  .  1  1   adding the run starts at even
//                                         places carries through their runs
//                                         and clears them: what was cleared
//   lead starts  .  1  .  1  .  .  1  .   even runs at even places, the
//                                         others at odd places
//   second bytes .  .  1  .  1  .  .  1   one after each lead start
//   starts       1  1  .  1  .  1  1  .   all but the second bytes
//
// A lead start on the last byte makes the next block open on a second byte;
// a block that does (the carry) has its first byte taken out of the runs.
inline BlockStarts CharacterStarts(std::uint64_t leadBytes, std::uint64_t valid,
                                   bool opensOnSecondByte) {
  constexpr std::uint64_t kEven = 0x5555555555555555ull;
  constexpr std::uint64_t kOdd = ~kEven;
  const std::uint64_t carry = opensOnSecondByte ? 1 : 0;
  const std::uint64_t leads = leadBytes & ~carry;
  const std::uint64_t runStarts = leads & ~(leads << 1);
  const std::uint64_t evenRuns = leads & ~(leads + (runStarts & kEven));
  const std::uint64_t leadStarts = (evenRuns & kEven) | (leads & ~evenRuns & kOdd);
  const std::uint64_t secondBytes = (leadStarts << 1) | carry;
  return {~secondBytes & valid, (leadStarts >> 63) != 0};
}

// Whether the block after this one opens on a second byte, from the lead
// bytes alone: only the run of lead bytes that ends the block matters, and
// it pairs up from its first byte.
inline bool NextOpensOnSecondByte(std::uint64_t leadBytes, bool opensOnSecondByte) {
  const std::uint64_t leads = leadBytes & ~std::uint64_t{opensOnSecondByte ? 1u : 0u};
  return (std::countl_one(leads) & 1) != 0;
}

// One block as the walk reaches it. The starts are worked out only when
// asked for: a scan that finds nothing of interest in a block leaves the
// walk to carry on from the lead bytes alone.
class WalkedBlock {
 public:
  WalkedBlock(const TextBlock& block, std::size_t offset, bool opensOnSecondByte)
      : block_(block), offset_(offset), leads_(block.LeadBytes()),
        opensOnSecondByte_(opensOnSecondByte) {}

  const TextBlock& block() const { return block_; }
  // The block's first byte, counted from the start of the text.
  std::size_t offset() const { return offset_; }

  // Bits of the block's bytes where a character starts.
  std::uint64_t Starts() {
    if (!starts_) starts_ = CharacterStarts(leads_, block_.valid(), opensOnSecondByte_);
    return starts_->starts;
  }

  // For a unit that starts on this block's last byte and takes the next
  // block's first byte (CR LF): the next block opens on a second byte.
  void TakeNextBlocksFirstByte() { takesNextBlocksFirstByte_ = true; }

  bool NextOpensOnSecondByte() const {
    if (takesNextBlocksFirstByte_) return true;
    return starts_ ? starts_->nextOpensOnSecondByte
                   : uescape::NextOpensOnSecondByte(leads_, opensOnSecondByte_);
  }

 private:
  const TextBlock& block_;
  std::size_t offset_;
  std::uint64_t leads_;
  bool opensOnSecondByte_;
  bool takesNextBlocksFirstByte_ = false;
  std::optional<BlockStarts> starts_;
};

// How a walk ended: whether it reached the end of its bytes (no visit
// stopped it) and, if so, whether their last byte is a lone lead byte, a
// lead byte that starts a character whose second byte is missing.
struct WalkEnd {
  bool reachedEnd;
  bool endsOnLoneLeadByte;
};

// Walks bytes[begin, end) from `begin`, which starts a character, and
// calls visit(WalkedBlock&) for each block until it returns false.
template <class Visit>
WalkEnd WalkBlocks(const unsigned char* bytes, std::size_t begin, std::size_t end, Visit&& visit) {
  bool opensOnSecondByte = false;
  TailBuffer tail;
  for (std::size_t offset = begin; offset < end; offset += kBlockBytes) {
    const TextBlock block(bytes + offset, end - offset, tail);
    WalkedBlock walked(block, offset, opensOnSecondByte);
    if (!visit(walked)) return {false, false};
    if (end - offset <= kBlockBytes) {
      const std::size_t last = end - 1 - offset;
      const bool lastByteStarts = ((walked.Starts() >> last) & 1) != 0;
      return {true, lastByteStarts && IsLeadByte(bytes[end - 1])};
    }
    opensOnSecondByte = walked.NextOpensOnSecondByte();
  }
  return {true, false};
}

}  // namespace uescape
