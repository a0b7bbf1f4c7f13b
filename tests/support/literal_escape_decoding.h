// The decoding of escapes as its rules say it, literally, for a whole text
// at once: the text read into characters (UTF-8 up to its first byte that
// is not UTF-8, or code page 936 as the codec reads it), then a scan for
// "\u": a backslash, "u" and four hexadecimal digits make a character; a
// high surrogate's escape and a low surrogate's right after it make one
// character; anything else, a lone surrogate's escape included, stands as
// it is. Written out in UTF-8, or in code page 936 where the character has
// bytes there, and otherwise as the escape it came from or its own.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversions/conversion_result.h"
#include "cp936/cp936_codec.h"
#include "conversions/escape_decoding.h"
#include "conversions/utf8_sequence.h"

namespace uescape::testing {


inline ConvertedText DecodeEscapesLiterally(std::string_view input, TextEncoding from, TextEncoding to) {
  struct Character {
    char32_t codePoint;
    std::string_view bytes;
  };
  ConvertedText decoded;
  std::vector<Character> characters;
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  for (std::size_t at = 0; at < input.size();) {
    char32_t codePoint;
    int length;
    if (from == TextEncoding::kUtf8) {
      length = NextSequence(bytes + at, input.size() - at, codePoint);
      if (length <= 0) {
        decoded.malformedAt = at;
        break;
      }
    } else {
      length = DecodeCharacter(bytes + at, input.size() - at, codePoint);
    }
    characters.push_back({codePoint, input.substr(at, static_cast<std::size_t>(length))});
    at += static_cast<std::size_t>(length);
  }

  auto hex = [&](std::size_t at, char32_t& value) {
    value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      const char32_t c = characters[i].codePoint;
      const int digit = c >= '0' && c <= '9' ? static_cast<int>(c - '0')
                        : c >= 'a' && c <= 'f' ? static_cast<int>(c - 'a' + 10)
                        : c >= 'A' && c <= 'F' ? static_cast<int>(c - 'A' + 10) : -1;
      if (digit < 0) return false;
      value = value * 16 + static_cast<char32_t>(digit);
    }
    return true;
  };
  auto escapeAt = [&](std::size_t at, char32_t& value) {
    return at + 6 <= characters.size() && characters[at].codePoint == '\\' && characters[at + 1].codePoint == 'u' &&
           hex(at + 2, value);
  };
  auto spelled = [&](std::size_t at, std::size_t count) {
    std::string text;
    for (std::size_t i = at; i < at + count; ++i) text += characters[i].bytes;
    return text;
  };
  auto put = [&](char32_t codePoint, const std::string& escape, bool escaped, std::string_view asItStands) {
    if (to == TextEncoding::kUtf8) {
      if (!escaped && from == TextEncoding::kUtf8) {
        decoded.bytes += asItStands;
        return;
      }
      // The UTF-8 form as the standard tabulates it, by the code point's size.
      auto byte = [](char32_t bits) { return static_cast<char>(bits); };
      if (codePoint < 0x80) {
        decoded.bytes += byte(codePoint);
      } else if (codePoint < 0x800) {
        decoded.bytes += byte(0xC0 | codePoint >> 6);
        decoded.bytes += byte(0x80 | (codePoint & 0x3F));
      } else if (codePoint < 0x10000) {
        decoded.bytes += byte(0xE0 | codePoint >> 12);
        decoded.bytes += byte(0x80 | (codePoint >> 6 & 0x3F));
        decoded.bytes += byte(0x80 | (codePoint & 0x3F));
      } else {
        decoded.bytes += byte(0xF0 | codePoint >> 18);
        decoded.bytes += byte(0x80 | (codePoint >> 12 & 0x3F));
        decoded.bytes += byte(0x80 | (codePoint >> 6 & 0x3F));
        decoded.bytes += byte(0x80 | (codePoint & 0x3F));
      }
      return;
    }
    if (!escaped && from == TextEncoding::kGbk) {
      decoded.bytes += asItStands;
      return;
    }
    unsigned char gbk[2];
    const int count = EncodeCodePoint(codePoint, gbk);
    if (count > 0 && !(count == 1 && gbk[0] == '?' && codePoint != '?')) {
      decoded.bytes.append(reinterpret_cast<const char*>(gbk), static_cast<std::size_t>(count));
    } else if (escaped) {
      decoded.bytes += escape;
    } else {
      char own[32];
      if (codePoint < 0x10000) {
        std::snprintf(own, sizeof own, "\\u%04X", static_cast<unsigned>(codePoint));
      } else {
        std::snprintf(own, sizeof own, "\\u%04X\\u%04X", static_cast<unsigned>(0xD800 + ((codePoint - 0x10000) >> 10)),
                      static_cast<unsigned>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
      }
      decoded.bytes += own;
    }
  };

  for (std::size_t at = 0; at < characters.size();) {
    char32_t value, low;
    if (escapeAt(at, value)) {
      const bool high = value >= 0xD800 && value <= 0xDBFF;
      if (high && escapeAt(at + 6, low) && low >= 0xDC00 && low <= 0xDFFF) {
        put(0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00), spelled(at, 12), true, {});
        at += 12;
      } else if (high || (value >= 0xDC00 && value <= 0xDFFF)) {
        decoded.bytes += spelled(at, 6);  // a lone surrogate stands as it is
        at += 6;
      } else {
        put(value, spelled(at, 6), true, {});
        at += 6;
      }
    } else {
      put(characters[at].codePoint, {}, false, characters[at].bytes);
      ++at;
    }
  }
  return decoded;
}

}  // namespace uescape::testing
