#include "cp936/own_escape_conversion.h"

#include <array>
#include <bit>
#include <cstring>

#include "cp936/cp936_codec.h"
#include "cp936/utf8_sequence.h"
#include "engine/text_block.h"

namespace uescape {
namespace {

constexpr unsigned char kFirstAbove = 0x80;  // the first byte that is not ASCII
constexpr char32_t kNoCharacter = 0xFFFD;    // what the codec reads a byte that begins none as

// Two uppercase hexadecimal digits for each byte value.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 2>, 256> pairs{};
  for (unsigned value = 0; value < 256; ++value) pairs[value] = {kDigits[value >> 4], kDigits[value & 0xF]};
  return pairs;
}();

char* PutEscapeOfUnit(unsigned unit, char* out) {
  out[0] = '\\';
  out[1] = 'u';
  std::memcpy(out + 2, kHexPairs[unit >> 8].data(), 2);
  std::memcpy(out + 4, kHexPairs[unit & 0xFF].data(), 2);
  return out + 6;
}

// Copies the ASCII bytes at `at` as they stand, a block at a time where
// a block is left; stops at the first byte that is not ASCII.
inline void CopyAscii(const unsigned char* bytes, std::size_t size, std::size_t& at, char*& out) {
  while (size - at >= kBlockBytes) {
    TailBuffer unused;
    const TextBlock block(bytes + at, kBlockBytes, unused);
    const std::uint64_t high = block.BytesBetween(kFirstAbove, 0xFF);
    // The whole block: the output has room for it (OutputRoom).
    std::memcpy(out, bytes + at, kBlockBytes);
    const std::size_t ascii = high == 0 ? kBlockBytes : static_cast<std::size_t>(std::countr_zero(high));
    at += ascii;
    out += ascii;
    if (high != 0) return;
  }
  while (at < size && bytes[at] < kFirstAbove) *out++ = static_cast<char>(bytes[at++]);
}

}  // namespace

char* PutOwnEscape(char32_t codePoint, char* out) {
  if (codePoint <= 0xFFFF) return PutEscapeOfUnit(codePoint, out);
  const char32_t beyond = codePoint - 0x10000;
  out = PutEscapeOfUnit(0xD800 + (beyond >> 10), out);
  return PutEscapeOfUnit(0xDC00 + (beyond & 0x3FF), out);
}

std::optional<std::size_t> OwnEscapeConversion::ConvertUtf8(const unsigned char* bytes, std::size_t size,
                                                            std::size_t& at, char*& out) const {
  while (at < size) {
    CopyAscii(bytes, size, at, out);
    // A run of characters that are not ASCII, one at a time.
    while (at < size && bytes[at] >= kFirstAbove) {
      char32_t codePoint;
      const int length = NextSequence(bytes + at, size - at, codePoint);
      if (length < 0) return at;
      if (length == 0) return std::nullopt;  // cut short: the rest may come next
      out = PutOwnEscape(codePoint, out);
      at += static_cast<std::size_t>(length);
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> OwnEscapeConversion::ConvertGbk(const unsigned char* bytes, std::size_t size,
                                                           std::size_t& at, char*& out) const {
  while (at < size) {
    CopyAscii(bytes, size, at, out);
    while (at < size && bytes[at] >= kFirstAbove) {
      // A lead byte (81 to FE) whose next byte has not come yet.
      if (bytes[at] != 0x80 && bytes[at] != 0xFF && size - at < 2) return std::nullopt;
      char32_t codePoint;
      const int length = DecodeCharacter(bytes + at, size - at, codePoint);
      // The codec reads a byte that begins no character as U+FFFD, which
      // no byte or pair of code page 936 stands for.
      if (codePoint == kNoCharacter) return at;
      out = PutOwnEscape(codePoint, out);
      at += static_cast<std::size_t>(length);
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> OwnEscapeConversion::ConvertSome(const unsigned char* bytes, std::size_t size,
                                                            std::size_t& at, char*& out) const {
  return from_ == TextEncoding::kUtf8 ? ConvertUtf8(bytes, size, at, out) : ConvertGbk(bytes, size, at, out);
}

OwnEscapeConversion::Result OwnEscapeConversion::Malformed(std::int64_t at, char* out) {
  carry_ = Carry{};
  given_ = 0;
  return {out, at};
}

OwnEscapeConversion::Result OwnEscapeConversion::Convert(std::string_view text, char* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const std::int64_t base = given_;
  given_ += static_cast<std::int64_t>(size);
  std::size_t at = 0;

  if (carry_.partialLength != 0) {
    // A character that the last cut left unfinished, given its next bytes
    // one at a time until it is whole (or turns out to be malformed).
    unsigned char character[4];
    std::size_t length = carry_.partialLength;
    std::memcpy(character, carry_.partial, length);
    const std::int64_t lead = base - static_cast<std::int64_t>(length);
    for (;;) {
      if (at == size) {  // still cut short: all of it waits for the next piece
        std::memcpy(carry_.partial, character, length);
        carry_.partialLength = static_cast<std::uint8_t>(length);
        return {out, std::nullopt};
      }
      character[length++] = bytes[at++];
      std::size_t taken = 0;
      if (ConvertSome(character, length, taken, out)) return Malformed(lead, out);
      if (taken == length) break;
    }
    carry_.partialLength = 0;
  }

  if (const std::optional<std::size_t> malformed = ConvertSome(bytes, size, at, out)) {
    return Malformed(base + static_cast<std::int64_t>(*malformed), out);
  }
  if (at < size) {
    carry_.partialLength = static_cast<std::uint8_t>(size - at);
    std::memcpy(carry_.partial, bytes + at, size - at);
  }
  return {out, std::nullopt};
}

OwnEscapeConversion::Result OwnEscapeConversion::Finish(char* out) {
  if (carry_.partialLength != 0) return Malformed(given_ - carry_.partialLength, out);
  carry_ = Carry{};
  given_ = 0;
  return {out, std::nullopt};
}

OwnEscapes ConvertToOwnEscapesInOnePass(std::string_view text, TextEncoding from) {
  std::string escapes(OwnEscapeConversion::OutputRoom(text.size()), '\0');
  OwnEscapeConversion conversion(from);
  OwnEscapeConversion::Result result = conversion.Convert(text, escapes.data());
  if (!result.malformedAt) result = conversion.Finish(result.end);
  escapes.resize(static_cast<std::size_t>(result.end - escapes.data()));
  OwnEscapes converted{std::move(escapes), std::nullopt};
  if (result.malformedAt) converted.malformedAt = static_cast<std::size_t>(*result.malformedAt);
  return converted;
}

}  // namespace uescape
