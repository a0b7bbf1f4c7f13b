// Own escapes as their rules say them, literally, for a whole text at
// once: the text read into code points (UTF-8 with utfcpp, up to its first
// byte that begins no well-formed sequence; code page 936 with the codec,
// where a lead byte from 81 to FE that does not pair with the byte after
// it into a character, or that ends the text, begins none); then each code
// point below 80 written as its byte, each one up to FFFF as "\u" and four
// uppercase hexadecimal digits, and each one above as the escapes of the
// two UTF-16 surrogates it is written with.
#pragma once

#include <utf8.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "conversions/conversion_result.h"
#include "cp936/cp936_codec.h"
#include "cp936/text_encoding.h"

namespace uescape::testing {


inline std::string LiteralEscapeOf(unsigned unit) {
  char escape[16];
  std::snprintf(escape, sizeof escape, "\\u%04X", unit);
  return escape;
}

inline void PutLiterally(char32_t codePoint, std::string& escapes) {
  if (codePoint < 0x80) {
    escapes += static_cast<char>(codePoint);
  } else if (codePoint <= 0xFFFF) {
    escapes += LiteralEscapeOf(codePoint);
  } else {
    const unsigned above = codePoint - 0x10000;
    escapes += LiteralEscapeOf(0xD800 + above / 0x400);
    escapes += LiteralEscapeOf(0xDC00 + above % 0x400);
  }
}

inline ConvertedText OwnEscapesLiterally(std::string_view text, TextEncoding from) {
  ConvertedText converted;
  if (from == TextEncoding::kUtf8) {
    const char* const end = utf8::find_invalid(text.data(), text.data() + text.size());
    if (end != text.data() + text.size()) converted.malformedAt = static_cast<std::size_t>(end - text.data());
    for (const char* at = text.data(); at != end;) PutLiterally(utf8::next(at, end), converted.bytes);
    return converted;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    char32_t codePoint;
    const int length = DecodeCharacter(bytes + at, text.size() - at, codePoint);
    if (length == 1 && bytes[at] >= 0x81 && bytes[at] <= 0xFE) {
      converted.malformedAt = at;
      break;
    }
    PutLiterally(codePoint, converted.bytes);
    at += static_cast<std::size_t>(length);
  }
  return converted;
}

// Whether `text` holds a backslash, "u" and four hexadecimal digits of its
// own: such a text does not come back whole through own escapes and
// decoding, since decoding reads its escape too.
inline bool HoldsAnEscapeOfItsOwn(std::string_view text) {
  for (std::size_t at = text.find("\\u"); at != std::string_view::npos; at = text.find("\\u", at + 1)) {
    if (at + 6 <= text.size() &&
        std::all_of(text.begin() + at + 2, text.begin() + at + 6, [](char c) { return std::isxdigit(c) != 0; })) {
      return true;
    }
  }
  return false;
}

}  // namespace uescape::testing
