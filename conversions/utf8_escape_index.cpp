#include "conversions/utf8_escape_index.h"

#include "cp936/cp936_codec.h"
#include "engine/character_units.h"

namespace uescape {
namespace {

CharacterEntry FromEscapeIndex(const EscapeIndex& escapes, std::size_t unit) {
  const EscapeEntry& escape = escapes.Entry(unit);
  CharacterEntry entry{};
  std::memcpy(entry.escape, escape.escape, kEscapeLength);
  entry.length = escape.length;
  entry.flags = kInText;
  return entry;
}

}  // namespace

Utf8EscapeIndex::Utf8EscapeIndex(LineBreaks lineBreaks) {
  const EscapeIndex& escapes = TheEscapeIndex();
  for (char32_t codePoint = 0; codePoint <= 0xFFFF; ++codePoint) {
    CharacterEntry& entry = entries_[codePoint];
    if (codePoint == kCarriageReturn || codePoint == kLineFeed) {
      // CR LF, a lone CR and a lone LF are each the one unit CR LF.
      if (lineBreaks == LineBreaks::kEscaped) {
        entry = FromEscapeIndex(escapes, escapes.IndexOf(kCarriageReturn, kLineFeed));
      } else {
        entry.escape[0] = '\n';
        entry.length = 1;
      }
      entry.flags = kLineBreak;
      continue;
    }
    unsigned char bytes[2];
    // A NUL, which a text cannot hold, is a character that code page 936
    // cannot hold, like any other.
    const int count = codePoint == 0 ? 1 : EncodeCodePoint(codePoint, bytes);
    if (codePoint == 0) bytes[0] = '?';
    if (count == 0) continue;  // left out: no entry, not in the text
    if (count == 2) {
      entry = FromEscapeIndex(escapes, escapes.IndexOf(bytes[0], bytes[1]));
    } else if (IsLeadByte(bytes[0]) || bytes[0] == kCarriageReturn || bytes[0] == kLineFeed) {
      entry.flags = kInText | kPairsWithNext;
    } else {
      // One byte that starts a character in both walks: normalised.
      entry = FromEscapeIndex(escapes, escapes.NormalisedIndexOf(bytes[0], 0));
    }
  }
  entries_[kBeyondBmp] = FromEscapeIndex(escapes, '?');
  entries_[kLeftOut] = CharacterEntry{};
}

std::uint32_t Utf8EscapeIndex::IndexBeyondBmp(char32_t codePoint) {
  unsigned char bytes[2];
  return EncodeCodePoint(codePoint, bytes) == 0 ? kLeftOut : kBeyondBmp;
}

const Utf8EscapeIndex& TheUtf8EscapeIndex(LineBreaks lineBreaks) {
  if (lineBreaks == LineBreaks::kEscaped) {
    static const Utf8EscapeIndex escaped(LineBreaks::kEscaped);
    return escaped;
  }
  static const Utf8EscapeIndex endLines(LineBreaks::kEndLines);
  return endLines;
}

}  // namespace uescape
