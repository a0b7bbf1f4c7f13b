/*
 * Writes a str's window escapes from its code points, reading them at the width its kind gives, 1,
 * 2 or 4 bytes. Write returns -1 at the first surrogate or at an entry flagged as a line break or
 * pairing with the next, leaving the caller to take the general way.
 */
#include "window_escapes_of_str.h"

#include <cstdint>

#include "conversions/utf8_escape_index.h"

namespace uescape::python {
namespace {

template <typename Unit>
std::ptrdiff_t Write(const Unit* units, std::size_t length, char* out) {
  const Utf8EscapeIndex& index = TheUtf8EscapeIndex(LineBreaks::kEscaped);
  char* put = out;
  for (std::size_t i = 0; i < length; ++i) {
    const char32_t codePoint = units[i];
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return -1;
    const CharacterEntry& entry =
        index.Entry(codePoint <= 0xFFFF ? codePoint : Utf8EscapeIndex::IndexBeyondBmp(codePoint));
    if ((entry.flags & (kLineBreak | kPairsWithNext)) != 0) return -1;
    put = PutCharacterEntry(entry, put);
  }
  return put - out;
}

}  // namespace

std::ptrdiff_t WriteWindowEscapes(const StrData& text, char* out) {
  switch (text.kind) {
    case 1: return Write(static_cast<const std::uint8_t*>(text.data), text.length, out);
    case 2: return Write(static_cast<const std::uint16_t*>(text.data), text.length, out);
    default: return Write(static_cast<const std::uint32_t*>(text.data), text.length, out);
  }
}

}  // namespace uescape::python
