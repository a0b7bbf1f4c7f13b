/*
 * Searches, replaces, lower-cases and slices byte texts whose characters are one byte or a lead
 * byte with the byte after it, taking and returning 1-based positions. A match may begin only
 * where that walk begins a character, though it may end inside a pair. Searching and the general
 * replace step through the walk byte by byte. Lowering and the replace of one exact non-lead byte
 * go a block at a time through WalkBlocks, which hands each block a mask of character starts and
 * carries the walk from block to block.
 */
#include "engine/gbk_text_operations.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/character_starts.h"
#include "engine/character_walk.h"

namespace uescape {
namespace {

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// The caller keeps the compared bytes inside text. Folding applies to every byte, even the second
// byte of a pair.
bool MatchesAt(const unsigned char* text, std::size_t at, std::string_view subtext,
               bool foldCase) {
  const unsigned char* sub = Bytes(subtext);
  if (!foldCase) return std::memcmp(text + at, sub, subtext.size()) == 0;
  for (std::size_t i = 0; i < subtext.size(); ++i) {
    if (FoldAsciiCase(text[at + i]) != FoldAsciiCase(sub[i])) return false;
  }
  return true;
}

// Walks bytes [walkBegin, stretchEnd) and returns the 0-based position of the
// first (or last) candidate whose subtext.size() bytes lie inside the
// stretch and match, or npos.
std::size_t WalkSearch(std::string_view text, std::string_view subtext,
                       std::size_t walkBegin, std::size_t stretchEnd, bool foldCase,
                       bool wantLast) {
  const unsigned char* bytes = Bytes(text);
  const std::size_t size = subtext.size();
  std::size_t found = std::string_view::npos;
  // q < stretchEnd is tested first, so the subtraction cannot wrap when a pair's step lands one
  // past stretchEnd. With wantLast each later match overwrites found. For example, "abcabc" with
  // "abc" and stretchEnd 5 leaves only candidate 0, since 5 - 3 < 3.
  for (std::size_t q = walkBegin; q < stretchEnd && stretchEnd - q >= size;
       q += IsLeadByte(bytes[q]) ? 2 : 1) {
    if (MatchesAt(bytes, q, subtext, foldCase)) {
      found = q;
      if (!wantLast) break;
    }
  }
  return found;
}

Position ToPosition(std::size_t zeroBased) {
  return zeroBased == std::string_view::npos ? kNotFound
                                             : static_cast<Position>(zeroBased + 1);
}

// The general scan: any subtext, either case rule.
Text ReplaceByWalk(std::string_view text, std::string_view subtext,
                   std::string_view replacement, std::size_t begin,
                   std::int64_t maxReplacements, bool foldCase) {
  const unsigned char* bytes = Bytes(text);
  const std::size_t length = text.size();
  Text out;
  out.reserve(length);
  out.append(text.data(), begin);
  std::size_t q = begin;
  std::int64_t made = 0;
  // Stops once fewer than subtext.size() bytes remain, and that tail is copied as is, so 61 31 81
  // with subtext "12" keeps its 81.
  while (length - q >= subtext.size()) {
    if (MatchesAt(bytes, q, subtext, foldCase)) {
      out.append(replacement.data(), replacement.size());
      // Resuming after the match means overlaps are skipped ("aaa" with "aa" gives "Xa") and the
      // replacement is never searched.
      q += subtext.size();
      // No limit is passed as -1, which made, counting up from 1, never equals.
      if (++made == maxReplacements) break;
    } else if (IsLeadByte(bytes[q]) && q + 1 == length) {
      ++q;  // a lone lead byte at the very end is not copied
      break;
    } else if (IsLeadByte(bytes[q])) {
      out.append(text.data() + q, 2);
      q += 2;
    } else {
      out.push_back(text[q]);
      ++q;
    }
  }
  out.append(text.data() + q, length - q);
  return out;
}

// The scan the conversion uses for every digit: one byte that can never be
// the first byte of a two-byte character, compared exactly. Matches are the
// bytes equal to it that start a character, found a block at a time, so the
// cost is close to a copy of the text. Same result as ReplaceByWalk.
Text ReplaceSingleByte(std::string_view text, unsigned char wanted,
                       std::string_view replacement, std::size_t begin,
                       std::int64_t maxReplacements) {
  const unsigned char* bytes = Bytes(text);
  const std::size_t length = text.size();
  Text out;
  out.reserve(length + length / 32 * replacement.size() + kBlockBytes);
  out.append(text.data(), begin);

  // copied is the first byte not yet written; each match copies the gap, writes the replacement
  // and skips the one matched byte.
  std::size_t copied = begin;
  std::int64_t made = 0;
  const WalkEnd walk = WalkBlocks(bytes, begin, length, [&](WalkedBlock& walked) {
    const std::uint64_t candidates = walked.block().BytesEqualTo(wanted);
    // Most blocks hold no occurrence: the walk needs only its carry there.
    if (candidates == 0) return true;
    // Only occurrences that start a character count; clearing the lowest set bit each turn takes
    // them in ascending order.
    for (std::uint64_t matches = candidates & walked.Starts(); matches != 0; matches &= matches - 1) {
      const std::size_t at = walked.offset() + static_cast<std::size_t>(std::countr_zero(matches));
      out.append(text.data() + copied, at - copied);
      out.append(replacement.data(), replacement.size());
      copied = at + 1;
      if (++made == maxReplacements) return false;
    }
    return true;
  });
  // Unless the limit stopped it, the scan reaches the end and drops a lone
  // lead byte that it finds there.
  const std::size_t keep = length - (walk.reachedEnd && walk.endsOnLoneLeadByte ? 1 : 0);
  out.append(text.data() + copied, keep - copied);
  return out;
}

}  // namespace

Text LowerCaseText(std::string_view text) {
  text = AsText(text);
  Text out(text);
  // Lowering turns A-Z into a-z, none of which are lead bytes, so editing the copy in place leaves
  // its character starts as they were.
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  WalkBlocks(bytes, 0, out.size(), [&](WalkedBlock& walked) {
    std::uint64_t capitals = walked.block().BytesBetween('A', 'Z');
    // A capital that is the second byte of a pair stays as it is: 81 41 41 becomes 81 41 61.
    if (capitals != 0) capitals &= walked.Starts();
    for (; capitals != 0; capitals &= capitals - 1) {
      bytes[walked.offset() + static_cast<std::size_t>(std::countr_zero(capitals))] += 0x20;
    }
    return true;
  });
  return out;
}

Text ReplaceSubtext(std::string_view text, std::string_view subtext,
                    std::string_view replacement, std::optional<Position> start,
                    std::optional<Position> limit, bool caseSensitive) {
  text = AsText(text);
  subtext = AsText(subtext);
  replacement = AsText(replacement);
  const std::size_t begin = start && *start > 1 ? static_cast<std::size_t>(*start) - 1 : 0;
  if (text.empty() || subtext.empty() || begin >= text.size() || (limit && *limit == 0)) {
    return Text(text);
  }
  // A positive limit caps the count; a negative or absent one becomes -1, which means no cap.
  const std::int64_t maxReplacements = limit && *limit > 0 ? *limit : -1;
  const unsigned char first = static_cast<unsigned char>(subtext[0]);
  const bool foldCase = !caseSensitive;
  // When case is ignored, an ASCII letter stands for two byte values, which the one-byte scan
  // cannot look for.
  const bool matchesOneByteValue = !foldCase || !IsAsciiLetter(first);
  // Matching a non-lead byte consumes exactly one character, so both scans see the same next
  // character start.
  if (subtext.size() == 1 && !IsLeadByte(first) && matchesOneByteValue) {
    return ReplaceSingleByte(text, first, replacement, begin, maxReplacements);
  }
  return ReplaceByWalk(text, subtext, replacement, begin, maxReplacements, foldCase);
}

Position FindSubtext(std::string_view text, std::string_view subtext,
                     std::optional<Position> start, bool ignoreCase) {
  text = AsText(text);
  subtext = AsText(subtext);
  const std::size_t begin = start && *start > 1 ? static_cast<std::size_t>(*start) - 1 : 0;
  // This is checked before the empty-subtext rule, so an empty subtext is found at 1 from any
  // start inside the text, but never in an empty text.
  if (begin >= text.size()) return kNotFound;
  if (subtext.empty()) return 1;
  // The walk starts at begin even in the middle of a pair: in B0 A1 61 from 2, A1 takes 61 as its
  // second byte, so "a" is not found.
  return ToPosition(WalkSearch(text, subtext, begin, text.size(), ignoreCase, false));
}

Position FindSubtextLast(std::string_view text, std::string_view subtext,
                         std::optional<Position> start, bool ignoreCase) {
  text = AsText(text);
  subtext = AsText(subtext);
  std::size_t end = text.size();
  if (start) {
    // end bounds where a match may end: start - 1 bytes, at most the whole text; a start of 1 or
    // below allows none.
    end = *start <= 1 ? 0 : std::min<std::size_t>(end, static_cast<std::size_t>(*start) - 1);
  }
  if (end == 0) return kNotFound;
  if (subtext.empty()) return 1;
  return ToPosition(WalkSearch(text, subtext, 0, end, ignoreCase, true));
}

Text TextMid(std::string_view text, Position start, Position count) {
  text = AsText(text);
  if (start < 1 || static_cast<std::size_t>(start) > text.size() || count <= 0) return Text();
  return Text(text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(count)));
}

ByteSet TextToBytes(std::string_view text) { return ByteSet(AsText(text)); }

Position BytesLength(std::string_view bytes) {
  return static_cast<Position>(std::min<std::size_t>(bytes.size(), INT32_MAX));
}

ByteSet BytesMid(std::string_view bytes, Position start, Position count) {
  const std::size_t length = static_cast<std::size_t>(BytesLength(bytes));
  // Clamping first to the length keeps substr from throwing when start is past the end.
  const std::size_t first =
      start < 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(start) - 1, length);
  const std::size_t take = count < 0 ? 0 : static_cast<std::size_t>(count);
  return ByteSet(bytes.substr(first, take));
}

Text BytesToText(std::string_view bytes) { return Text(AsText(bytes)); }

}  // namespace uescape
