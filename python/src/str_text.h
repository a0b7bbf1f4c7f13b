// A str read in its own form, one, two or four bytes a character, with no
// UTF-8 made of it first (CPython keeps none until asked): own escapes
// written straight from its code points, or its UTF-8 written where the
// caller wants it, for the conversions that read UTF-8. None of these
// touches a Python object's count or the interpreter: they may run with
// the GIL released.
#pragma once

#include <cstddef>

namespace uescape::python {

// The characters of a str: its data, its kind (1, 2 or 4 bytes each) and
// its length in characters.
struct StrData {
  const void* data;
  int kind;
  std::size_t length;
};

// The bytes of the str's own escapes (ASCII as it stands, each other
// character's \uXXXX, beyond U+FFFF a surrogate pair's two), or -1 where
// the str holds a lone surrogate, which has no UTF-8 and so no escapes.
std::ptrdiff_t OwnEscapesLength(const StrData& text);
// Writes them into `bytes` of room: the length that OwnEscapesLength gave.
void WriteOwnEscapes(const StrData& text, char* out, std::size_t bytes);

// The most bytes the str's own escapes take, and eight more (room for
// the last wide store): six a character, twelve beyond U+FFFF.
constexpr std::size_t OwnEscapesRoom(const StrData& text) { return text.length * (text.kind == 4 ? 12 : 6) + 8; }
// Writes them in one pass into OwnEscapesRoom(text) bytes and returns
// their length, or -1 for a lone surrogate: for long texts, whose room
// costs nothing where it is not written.
std::ptrdiff_t WriteOwnEscapesInRoom(const StrData& text, char* out);

// The most bytes the str's UTF-8 takes.
constexpr std::size_t Utf8Room(const StrData& text) { return text.length * (text.kind == 1 ? 2 : text.kind == 2 ? 3 : 4); }
// Writes its UTF-8 and returns its length, or -1 for a lone surrogate.
std::ptrdiff_t WriteUtf8(const StrData& text, char* out);

}  // namespace uescape::python
