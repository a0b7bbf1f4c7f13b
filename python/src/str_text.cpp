#include "str_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace uescape::python {
namespace {

// Two capital hexadecimal digits for each byte.
constexpr std::array<char, 512> kHexPairs = [] {
  std::array<char, 512> pairs{};
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int byte = 0; byte < 256; ++byte) {
    pairs[2 * byte] = kDigits[byte >> 4];
    pairs[2 * byte + 1] = kDigits[byte & 15];
  }
  return pairs;
}();

inline char* PutEscape(std::uint32_t unit, char* out) {
  out[0] = '\\';
  out[1] = 'u';
  std::memcpy(out + 2, &kHexPairs[2 * (unit >> 8)], 2);
  std::memcpy(out + 4, &kHexPairs[2 * (unit & 0xFF)], 2);
  return out + 6;
}

constexpr bool IsSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Without a branch on each character: in mixed text whether the next is
// ASCII is a coin's toss, which a processor's guesses cannot follow.
template <typename Unit>
std::ptrdiff_t CountOwn(const Unit* units, std::size_t length) {
  std::size_t bytes = length;
  std::uint32_t surrogates = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint32_t c = units[i];
    bytes += (c >= 0x80 ? 5 : 0) + (c > 0xFFFF ? 6 : 0);
    surrogates |= (c - 0xD800u) < 0x800u;
  }
  return surrogates ? -1 : static_cast<std::ptrdiff_t>(bytes);
}

// A character of the Basic Multilingual Plane as eight bytes to store at
// once: its escape's six, or ASCII's one, in the order of memory.
inline std::uint64_t EscapeWord(std::uint32_t c) {
  std::uint16_t high, low;
  std::memcpy(&high, &kHexPairs[2 * (c >> 8)], 2);
  std::memcpy(&low, &kHexPairs[2 * (c & 0xFF)], 2);
  const std::uint64_t escape = std::uint64_t{'\\'} | std::uint64_t{'u'} << 8 | std::uint64_t{high} << 16 |
                               std::uint64_t{low} << 32;
  // Chosen by a mask, not a condition that the compiler could make a branch.
  const std::uint64_t mask = std::uint64_t{0} - (c >= 0x80);
  return (escape & mask) | (c & ~mask);
}

template <typename Unit>
char* WriteOwn(const Unit* units, std::size_t length, char* out, char* end) {
  std::size_t i = 0;
  // Eight bytes stored for each character while the output has room for
  // them, so that the loop has no branch; the last few one at a time.
  if constexpr (sizeof(Unit) <= 2 && std::endian::native == std::endian::little) {
    for (; i < length && end - out >= 8; ++i) {
      const std::uint32_t c = units[i];
      const std::uint64_t word = EscapeWord(c);
      std::memcpy(out, &word, 8);
      out += 1 + 5 * static_cast<std::size_t>(c >= 0x80);
    }
  }
  for (; i < length; ++i) {
    const std::uint32_t c = units[i];
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
    } else if (c <= 0xFFFF) {
      out = PutEscape(c, out);
    } else {
      out = PutEscape(0xD800 + ((c - 0x10000) >> 10), out);
      out = PutEscape(0xDC00 + ((c - 0x10000) & 0x3FF), out);
    }
  }
  return out;
}

template <typename Unit>
std::ptrdiff_t Utf8(const Unit* units, std::size_t length, char* start) {
  unsigned char* out = reinterpret_cast<unsigned char*>(start);
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint32_t c = units[i];
    if (c < 0x80) {
      *out++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
      *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
      *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      if (IsSurrogate(c)) return -1;
      *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
      *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<unsigned char>(0xF0 | (c >> 18));
      *out++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
  }
  return reinterpret_cast<char*>(out) - start;
}

}  // namespace

std::ptrdiff_t OwnEscapesLength(const StrData& text) {
  switch (text.kind) {
    case 1: return CountOwn(static_cast<const std::uint8_t*>(text.data), text.length);
    case 2: return CountOwn(static_cast<const std::uint16_t*>(text.data), text.length);
    default: return CountOwn(static_cast<const std::uint32_t*>(text.data), text.length);
  }
}

void WriteOwnEscapes(const StrData& text, char* out, std::size_t bytes) {
  switch (text.kind) {
    case 1: WriteOwn(static_cast<const std::uint8_t*>(text.data), text.length, out, out + bytes); break;
    case 2: WriteOwn(static_cast<const std::uint16_t*>(text.data), text.length, out, out + bytes); break;
    default: WriteOwn(static_cast<const std::uint32_t*>(text.data), text.length, out, out + bytes); break;
  }
}

std::ptrdiff_t WriteOwnEscapesInRoom(const StrData& text, char* out) {
  // A lone surrogate is looked for apart, a block at a time, while the
  // block is in the cache: it is rare, and its escape is written as any
  // other's meanwhile (the caller drops the output).
  constexpr std::size_t kBlock = 1 << 14;
  char* end = out;
  const std::size_t room = OwnEscapesRoom(text);
  for (std::size_t start = 0; start < text.length; start += kBlock) {
    const StrData block{static_cast<const char*>(text.data) + start * static_cast<std::size_t>(text.kind), text.kind,
                        std::min(kBlock, text.length - start)};
    switch (block.kind) {
      case 1: end = WriteOwn(static_cast<const std::uint8_t*>(block.data), block.length, end, out + room); break;
      case 2: end = WriteOwn(static_cast<const std::uint16_t*>(block.data), block.length, end, out + room); break;
      default: end = WriteOwn(static_cast<const std::uint32_t*>(block.data), block.length, end, out + room); break;
    }
    if (block.kind != 1 && OwnEscapesLength(block) < 0) return -1;
  }
  return end - out;
}

std::ptrdiff_t WriteUtf8(const StrData& text, char* out) {
  switch (text.kind) {
    case 1: return Utf8(static_cast<const std::uint8_t*>(text.data), text.length, out);
    case 2: return Utf8(static_cast<const std::uint16_t*>(text.data), text.length, out);
    default: return Utf8(static_cast<const std::uint32_t*>(text.data), text.length, out);
  }
}

}  // namespace uescape::python
