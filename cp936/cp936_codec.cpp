#include "cp936/cp936_codec.h"

#include <utf8.h>

#include <cstddef>

namespace uescape {
namespace {

#include "cp936/cp936_tables.inc"

constexpr unsigned char kFirstLead = 0x81;
constexpr unsigned char kLastLead = 0xFE;

bool SkippedAbove(char32_t codePoint) {
  for (std::size_t i = 0; i < std::size(kSkippedAbove); i += 2) {
    if (codePoint >= kSkippedAbove[i] && codePoint <= kSkippedAbove[i + 1]) return true;
  }
  return false;
}

// The character at `at` of a code page 936 text, which moves past it: a
// lead byte with a byte after it that it pairs with, or one byte alone.
char32_t NextCharacter(const unsigned char* bytes, std::size_t length, std::size_t& at) {
  const unsigned char first = bytes[at];
  if (first >= kFirstLead && first <= kLastLead && at + 1 < length) {
    const std::uint16_t pair = kPairDecodes[(first - kFirstLead) * 256 + bytes[at + 1]];
    if (pair != 0) {
      at += 2;
      return pair;
    }
  }
  ++at;
  return kByteDecodes[first];
}

char* PutUtf8(char32_t codePoint, char* out) {
  if (codePoint < 0x80) {
    *out++ = static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return out;
}

}  // namespace

int EncodeCodePoint(char32_t codePoint, unsigned char bytes[2]) {
  if (codePoint > 0xFFFF) {
    if (SkippedAbove(codePoint)) return 0;
    bytes[0] = '?';
    return 1;
  }
  const std::uint16_t encoded = kEncodes[codePoint];
  if (encoded == kEncodesToNothing) return 0;
  if (encoded < 0x100) {
    bytes[0] = static_cast<unsigned char>(encoded);
    return 1;
  }
  bytes[0] = static_cast<unsigned char>(encoded >> 8);
  bytes[1] = static_cast<unsigned char>(encoded & 0xFF);
  return 2;
}

int DecodeCharacter(const unsigned char* bytes, std::size_t available, char32_t& codePoint) {
  std::size_t at = 0;
  codePoint = NextCharacter(bytes, available, at);
  return static_cast<int>(at);
}

std::size_t EncodeWellFormedUtf8(std::string_view utf8, char*& out) {
  const char* at = utf8.data();
  const char* const end = utf8::find_invalid(at, utf8.data() + utf8.size());
  while (at < end) {
    const auto first = static_cast<unsigned char>(*at);
    if (first == '\r' || first == '\n') {
      // CR LF, a lone CR and a lone LF are each one line break.
      at += first == '\r' && at + 1 < end && at[1] == '\n' ? 2 : 1;
      *out++ = '\r';
      *out++ = '\n';
    } else if (first < 0x80) {
      // A text holds no zero byte: a NUL in a box is a character the
      // conversion's texts cannot hold, like any other.
      *out++ = first == 0 ? '?' : static_cast<char>(first);
      ++at;
    } else {
      unsigned char bytes[2];
      const int count = EncodeCodePoint(utf8::unchecked::next(at), bytes);
      for (int i = 0; i < count; ++i) *out++ = static_cast<char>(bytes[i]);
    }
  }
  return static_cast<std::size_t>(end - utf8.data());
}

Text EncodeBoxText(std::string_view utf8) {
  Text text(EncodedRoom(utf8.size()), '\0');
  char* out = text.data();
  for (std::size_t at = 0; at < utf8.size();) {
    at += EncodeWellFormedUtf8(utf8.substr(at), out);
    if (at < utf8.size()) {
      unsigned char bytes[2];
      const int count = EncodeCodePoint(0xFFFD, bytes);
      for (int i = 0; i < count; ++i) *out++ = static_cast<char>(bytes[i]);
      ++at;
    }
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

namespace {

// Reads `cp936` character by character into a new text of at most
// `mostPerByte` bytes for each byte read: ASCII as it stands (every line
// break as CR LF when `lineBreaksAsCrLf`), and each other character through
// put(codePoint, out), which returns the end of what it wrote.
template <class Put>
Text MapCharacters(std::string_view cp936, std::size_t mostPerByte, bool lineBreaksAsCrLf, Put put) {
  Text text(cp936.size() * mostPerByte, '\0');
  char* out = text.data();
  const auto* bytes = reinterpret_cast<const unsigned char*>(cp936.data());
  const std::size_t length = cp936.size();
  std::size_t at = 0;
  while (at < length) {
    const unsigned char first = bytes[at];
    if (lineBreaksAsCrLf && (first == '\r' || first == '\n')) {
      at += first == '\r' && at + 1 < length && bytes[at + 1] == '\n' ? 2 : 1;
      *out++ = '\r';
      *out++ = '\n';
    } else if (first < 0x80) {
      *out++ = static_cast<char>(first);
      ++at;
    } else {
      out = put(NextCharacter(bytes, length, at), out);
    }
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

}  // namespace

Text DecodeToBoxText(std::string_view cp936) {
  // Every byte gives at most one character of three UTF-8 bytes.
  return MapCharacters(cp936, 3, false, &PutUtf8);
}

Text RoundTripBoxText(std::string_view cp936) {
  // Every byte gives at most two: a lone CR or LF gives CR LF.
  return MapCharacters(cp936, 2, true, [](char32_t codePoint, char* out) {
    unsigned char encoded[2];
    const int count = EncodeCodePoint(codePoint, encoded);
    for (int i = 0; i < count; ++i) *out++ = static_cast<char>(encoded[i]);
    return out;
  });
}

}  // namespace uescape
