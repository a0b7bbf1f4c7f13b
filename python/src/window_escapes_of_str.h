// The window's escapes of a short str, straight from its code points
// through the index of what each yields (conversions/utf8_escape_index.h),
// with no UTF-8 made of it and read again: what a short text's call mostly
// cost. Where a character asks for more than its own entry (a line break,
// which joins the character after it; U+F8F5, whose one code page 936
// byte pairs with the next; a lone surrogate, which has no UTF-8) the
// caller takes the general way instead.
#pragma once

#include <cstddef>

#include "str_text.h"

namespace uescape::python {

// The most bytes the escapes take: one escape a character, and room for
// the last wide store.
constexpr std::size_t WindowEscapesRoom(const StrData& text) { return 6 * text.length + 8; }

// Writes the escapes into WindowEscapesRoom(text) bytes and returns their
// length, or -1 where the general way must write them.
std::ptrdiff_t WriteWindowEscapes(const StrData& text, char* out);

}  // namespace uescape::python
