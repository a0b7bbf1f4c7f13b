#include "conversions/window_escapes_from_utf8.h"

#include <bit>
#include <cstring>

#include "cp936/cp936_codec.h"
#include "conversions/utf8_blocks.h"
#include "conversions/utf8_sequence.h"
#include "engine/character_units.h"

namespace uescape {

// One block of 64 bytes that starts a character, with nothing open and at
// least two bytes after it (which the block's last character may take).
// Converts the characters that end in the block, or that many up to one
// that needs the byte walk, and moves `at` past them; leaves `at` where it
// was when the block holds anything but well-formed sequences, which the
// caller then reads one at a time.
char* WindowEscapesFromUtf8::ConvertBlock(const unsigned char* bytes, std::size_t& at, char* out) {
  const unsigned char* const block = bytes + at;
  const Utf8BlockBytes kinds = ScanUtf8Block(block);
  std::uint64_t starts;
  std::size_t end;
  if (!WellFormedStarts(kinds, starts, end)) return out;
  const bool ascii = kinds.high == 0;
  // An LF right after a CR is part of its line break.
  const std::uint64_t carriageReturns = kinds.carriageReturns & starts;
  if (carriageReturns != 0) {
    TailBuffer unused;
    const TextBlock scan(block, kBlockBytes, unused);
    starts &= ~(carriageReturns << 1 & scan.BytesEqualTo(kLineFeed));
  }

  // Locals, so that the stores through `out` (which may alias anything)
  // do not make the loop read them again.
  const Utf8EscapeIndex& index = index_;
  std::uint16_t codePoints[kBlockBytes];
  auto putEscapes = [&](auto indexAt) {
    for (std::uint64_t rest = starts; rest != 0; rest &= rest - 1) {
      const auto place = static_cast<std::size_t>(std::countr_zero(rest));
      const EntryWord<CharacterEntry> entry(index.Entry(indexAt(place)));
      if ((FlagsOf(entry) & kPairsWithNext) != 0) {
        // The byte walk takes over from this character: the caller goes
        // on one character at a time from here.
        end = place;
        return;
      }
      out = entry.Put(out);
    }
  };
  // Four-byte sequences, rarer, are worked out where they are.
  const std::uint64_t fourByteStarts = kinds.fourByteLeads & starts;
  auto indexBeyond = [&](std::size_t place) -> std::uint32_t {
    if ((fourByteStarts >> place & 1) != 0) return Utf8EscapeIndex::IndexBeyondBmp(FourByteCodePoint(block + place));
    return codePoints[place];
  };
  if (ascii) {
    putEscapes([block](std::size_t place) { return block[place]; });
  } else {
    BlockCodePoints(block, codePoints);
    if (fourByteStarts == 0) {
      putEscapes([&codePoints](std::size_t place) { return codePoints[place]; });
    } else {
      putEscapes(indexBeyond);
    }
  }
  at += end;
  // A CR whose LF the block has not taken (a CR LF's LF is in the block).
  carry_.afterCarriageReturn = end > 0 && block[end - 1] == kCarriageReturn;
  if (endLines_) {
    // Whether the current line has a character: the last character that
    // is a line break or in the text says.
    const std::uint64_t taken = end == kBlockBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << end) - 1;
    for (std::uint64_t before = starts & taken; before != 0;) {
      const std::size_t place = kBlockBytes - 1 - static_cast<std::size_t>(std::countl_zero(before));
      const unsigned char flags = index.Entry(ascii ? block[place] : indexBeyond(place)).flags;
      if ((flags & (kLineBreak | kInText)) != 0) {
        carry_.lineOpen = (flags & kLineBreak) == 0;
        break;
      }
      before &= ~(std::uint64_t{1} << place);
    }
  }
  return out;
}

// Where the target packs lanes in one instruction: blocks from `at` (where
// nothing is open) that hold well-formed sequences alone, their code
// points (for one beyond U+FFFF, its entry's index) packed together a few
// hundred at a time, and their entries then copied in one loop, whose end
// is guessed wrong once a run of blocks, not once a block. Stops before a
// block that holds anything else; at a last character that runs past its
// block without the bytes it owes, which the caller finds malformed; and
// at a character that the byte walk takes; from where the caller goes on.
char* WindowEscapesFromUtf8::ConvertRun(const unsigned char* bytes, std::size_t size, std::size_t& at, char* out) {
  const simd::BlockKernels& kernels = simd::Kernels();
  constexpr std::size_t kRun = 256;
  // A block takes at least 15 characters (of four bytes, the last of which
  // may run past it); an LF left out after a CR has the CR beside it.
  constexpr std::size_t kMostBlocks = kRun / 8 + 1;
  // Where each block's characters are, to find the place of the one the
  // byte walk takes.
  struct BlockCharacters {
    std::size_t at;
    std::uint64_t starts;
    std::size_t first;  // its first character's in the run
  };
  BlockCharacters blocks[kMostBlocks];
  std::size_t blockCount = 0;
  // A block's packing stores 64 places.
  std::uint16_t codePoints[kRun + kBlockBytes];
  std::size_t count = 0;
  const std::size_t start = at;
  // The first block leaves a last character that runs past it to the
  // next; from there blocks are 64 bytes apart, so that where one starts
  // does not wait for what the last one holds, and a character that runs
  // past its block is taken there, its other bytes owed by the next.
  std::size_t step = 0;  // to the next block; 0 before the first
  std::uint64_t owed = 0;
  for (;;) {
    std::uint64_t starts, owedNext = 0;
    std::size_t end = kBlockBytes;
    Utf8BlockBytes kinds{};
    const bool more = count < kRun && size - at >= kBlockBytes + 2;
    if (more) kinds = ScanUtf8Block(bytes + at);
    if (!more || !(step == 0 ? WellFormedStarts(kinds, starts, end)
                             : WellFormedAfter(kinds, owed, starts, owedNext))) {
      // The run ends; the last block's last character, when it runs past,
      // takes its owed bytes if they are there.
      // (Only a block after the first owes bytes: there may be none yet.)
      if (owed != 0) {
        const BlockCharacters& last = blocks[blockCount - 1];
        count -= EndRunOfBlocks(bytes, at, owed, last.at, last.starts, last.starts);
      }
      break;
    }
    const unsigned char* const block = bytes + at;
    // An LF right after a CR is part of its line break, in the block or
    // after the block before.
    const bool afterCarriageReturn = at > start && bytes[at - 1] == kCarriageReturn;
    starts &= ~(((kinds.carriageReturns & starts) << 1 | std::uint64_t{afterCarriageReturn}) & kinds.lineFeeds);
    blocks[blockCount++] = {at, starts, count};
    const std::size_t packed = kernels.packedCodePoints(block, starts, codePoints + count);
    // Four-byte sequences, rarer, are worked out where they are.
    for (std::uint64_t rest = kinds.fourByteLeads & starts; rest != 0; rest &= rest - 1) {
      const auto place = static_cast<std::size_t>(std::countr_zero(rest));
      codePoints[count + std::popcount(starts & ((std::uint64_t{1} << place) - 1))] =
          static_cast<std::uint16_t>(Utf8EscapeIndex::IndexBeyondBmp(FourByteCodePoint(block + place)));
    }
    count += packed;
    step = step == 0 ? end : kBlockBytes;
    at += step;
    owed = owedNext;
  }
  const Utf8EscapeIndex& index = index_;
  std::size_t taken = 0;
  // Eight entries at a time, asked once whether any pairs with the next
  // (then one at a time, to the one that does): 7 to 8% faster than one
  // at a time.
  for (; count - taken >= 8; taken += 8) {
    const auto entry = [&](std::size_t i) { return EntryWord<CharacterEntry>(index.Entry(codePoints[taken + i])); };
    const auto e0 = entry(0), e1 = entry(1), e2 = entry(2), e3 = entry(3);
    const auto e4 = entry(4), e5 = entry(5), e6 = entry(6), e7 = entry(7);
    if ((FlagsOf(e0 | e1 | e2 | e3 | e4 | e5 | e6 | e7) & kPairsWithNext) != 0) break;
    out = e7.Put(e6.Put(e5.Put(e4.Put(e3.Put(e2.Put(e1.Put(e0.Put(out))))))));
  }
  for (; taken < count; ++taken) {
    const EntryWord<CharacterEntry> entry(index.Entry(codePoints[taken]));
    if ((FlagsOf(entry) & kPairsWithNext) != 0) break;
    out = entry.Put(out);
  }
  if (taken < count) {
    // The byte walk takes over from this character.
    std::size_t block = blockCount - 1;
    while (blocks[block].first > taken) --block;
    std::uint64_t rest = blocks[block].starts;
    for (std::size_t skipped = blocks[block].first; skipped < taken; ++skipped) rest &= rest - 1;
    at = blocks[block].at + static_cast<std::size_t>(std::countr_zero(rest));
  }
  if (at == start) return out;
  // A CR whose LF the run has not taken.
  carry_.afterCarriageReturn = bytes[at - 1] == kCarriageReturn;
  if (endLines_) {
    // Whether the current line has a character: the last character that
    // is a line break or in the text says.
    for (std::size_t i = taken; i > 0; --i) {
      const unsigned char flags = index.Entry(codePoints[i - 1]).flags;
      if ((flags & (kLineBreak | kInText)) != 0) {
        carry_.lineOpen = (flags & kLineBreak) == 0;
        break;
      }
    }
  }
  return out;
}

// A character after a lone lead byte: its code page 936 bytes go through
// the engine's one-pass conversion, which pairs them as the conversion of
// the whole code page 936 text would.
char* WindowEscapesFromUtf8::PutThroughByteWalk(char32_t codePoint, std::uint32_t entry, char* out) {
  StreamingConversion walk(carry_.byteWalk);
  if ((index_.Entry(entry).flags & kLineBreak) != 0) {
    if (endLines_) {
      out = walk.Finish(out);
      *out++ = '\n';
      carry_.lineOpen = false;
    } else {
      out = walk.Convert("\r\n", out);
    }
  } else {
    unsigned char bytes[2] = {'?', 0};
    const int count = codePoint == 0 ? 1 : EncodeCodePoint(codePoint, bytes);
    out = walk.Convert(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count)), out);
    if (count > 0) carry_.lineOpen = endLines_;
  }
  carry_.byteWalk = walk.carry();
  return out;
}

char* WindowEscapesFromUtf8::PutCharacter(char32_t codePoint, char* out) {
  if (codePoint == kLineFeed && carry_.afterCarriageReturn) {
    carry_.afterCarriageReturn = false;
    return out;
  }
  carry_.afterCarriageReturn = codePoint == kCarriageReturn;
  const std::uint32_t index = codePoint <= 0xFFFF ? codePoint : Utf8EscapeIndex::IndexBeyondBmp(codePoint);
  const CharacterEntry& entry = index_.Entry(index);
  if (carry_.byteWalk != StreamingConversion::Carry{} || (entry.flags & kPairsWithNext) != 0) {
    return PutThroughByteWalk(codePoint, index, out);
  }
  if (endLines_ && (entry.flags & (kLineBreak | kInText)) != 0) {
    carry_.lineOpen = (entry.flags & kLineBreak) == 0;
  }
  return PutCharacterEntry(entry, out);
}

char* WindowEscapesFromUtf8::EndText(char* out) {
  if (carry_.byteWalk != StreamingConversion::Carry{}) {
    StreamingConversion walk(carry_.byteWalk);
    out = walk.Finish(out);
  }
  if (endLines_ && carry_.lineOpen) *out++ = '\n';
  carry_ = Carry{};
  given_ = 0;
  return out;
}

ConversionResult WindowEscapesFromUtf8::Convert(std::string_view text, char* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const std::int64_t base = given_;
  given_ += static_cast<std::int64_t>(size);
  std::size_t at = 0;

  if (carry_.partialLength != 0) {
    // A character that the last cut left unfinished.
    unsigned char sequence[4];
    std::size_t length = carry_.partialLength;
    std::memcpy(sequence, carry_.partial, length);
    const std::int64_t lead = base - static_cast<std::int64_t>(length);
    for (;;) {
      char32_t codePoint;
      const int taken = NextSequence(sequence, length, codePoint);
      if (taken < 0) return {EndText(out), lead};
      if (taken > 0) {
        carry_.partialLength = 0;
        out = PutCharacter(codePoint, out);
        break;
      }
      if (at == size) {
        std::memcpy(carry_.partial, sequence, length);
        carry_.partialLength = static_cast<std::uint8_t>(length);
        return {out, std::nullopt};
      }
      sequence[length++] = bytes[at++];
    }
  }

  // Blocks where nothing is open; one character at a time elsewhere, and
  // over a block that needs a closer look.
  std::size_t oneAtATimeUntil = 0;
  while (at < size) {
    if (at >= oneAtATimeUntil && !carry_.afterCarriageReturn &&
        carry_.byteWalk == StreamingConversion::Carry{} && size - at >= kBlockBytes + 2) {
      const std::size_t before = at;
      if (simd::Kernels().packedCodePoints != nullptr) {
        out = ConvertRun(bytes, size, at, out);
        if (at != before) continue;
      }
      out = ConvertBlock(bytes, at, out);
      if (at != before) continue;
      oneAtATimeUntil = at + kBlockBytes;
    }
    char32_t codePoint;
    const int length = NextSequence(bytes + at, size - at, codePoint);
    if (length < 0) {
      const std::int64_t malformed = base + static_cast<std::int64_t>(at);
      return {EndText(out), malformed};
    }
    if (length == 0) {
      // Cut short by the end of these bytes: the rest may come next.
      carry_.partialLength = static_cast<std::uint8_t>(size - at);
      std::memcpy(carry_.partial, bytes + at, size - at);
      break;
    }
    out = PutCharacter(codePoint, out);
    at += static_cast<std::size_t>(length);
  }
  return {out, std::nullopt};
}

ConversionResult WindowEscapesFromUtf8::Finish(char* out) {
  if (carry_.partialLength != 0) {
    const std::int64_t lead = given_ - carry_.partialLength;
    return {EndText(out), lead};
  }
  return {EndText(out), std::nullopt};
}

ConvertedText ConvertUtf8InOnePass(std::string_view utf8, LineBreaks lineBreaks) {
  return ConvertInOnePass(WindowEscapesFromUtf8(lineBreaks), utf8);
}

}  // namespace uescape
