#include "conversions/escape_decoding.h"

#include <array>
#include <bit>
#include <cstring>

#include "cp936/cp936_codec.h"
#include "conversions/own_escapes.h"
#include "conversions/utf8_sequence.h"
#include "simd/block_kernels.h"

namespace uescape {
namespace {

constexpr std::size_t kEscapeLength = 6;

// Each byte's value as a hexadecimal digit, or -1.
constexpr std::array<signed char, 256> kHexValues = [] {
  std::array<signed char, 256> values{};
  values.fill(-1);
  for (int digit = 0; digit < 10; ++digit) values['0' + digit] = static_cast<signed char>(digit);
  for (int digit = 0; digit < 6; ++digit) {
    values['a' + digit] = static_cast<signed char>(10 + digit);
    values['A' + digit] = static_cast<signed char>(10 + digit);
  }
  return values;
}();

bool IsHighSurrogate(char32_t value) { return value >= 0xD800 && value <= 0xDBFF; }
bool IsLowSurrogate(char32_t value) { return value >= 0xDC00 && value <= 0xDFFF; }
char32_t PairedCodePoint(char32_t high, char32_t low) { return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00); }

// What a backslash begins, with the bytes from it on (`available` of them).
struct Escape {
  enum Kind { kNone, kUndecided, kCharacter, kLoneSurrogate } kind;
  char32_t codePoint = 0;
  std::size_t length = 0;
};

// The escape's value, or -1 where `bytes` (at least 6) are not one: "\u"
// and four hexadecimal digits. Where only `available` bytes are there,
// whether those could still begin one: kUndecided.
Escape::Kind ReadEscape(const unsigned char* bytes, std::size_t available, bool atEnd, char32_t& value) {
  value = 0;
  for (std::size_t i = 0; i < kEscapeLength; ++i) {
    if (i == available) return atEnd ? Escape::kNone : Escape::kUndecided;
    const unsigned char byte = bytes[i];
    if (i == 0 ? byte != '\\' : i == 1 ? byte != 'u' : kHexValues[byte] < 0) return Escape::kNone;
    if (i >= 2) value = value << 4 | static_cast<char32_t>(kHexValues[byte]);
  }
  return Escape::kCharacter;
}

Escape MatchEscape(const unsigned char* bytes, std::size_t available, bool atEnd) {
  char32_t value;
  const Escape::Kind first = ReadEscape(bytes, available, atEnd, value);
  if (first != Escape::kCharacter) return {first};
  if (IsLowSurrogate(value)) return {Escape::kLoneSurrogate, 0, kEscapeLength};
  if (!IsHighSurrogate(value)) return {Escape::kCharacter, value, kEscapeLength};
  // A high surrogate pairs with a low-surrogate escape right after it.
  char32_t low;
  switch (ReadEscape(bytes + kEscapeLength, available - kEscapeLength, atEnd, low)) {
    case Escape::kUndecided:
      return {Escape::kUndecided};
    case Escape::kCharacter:
      if (IsLowSurrogate(low)) {
        return {Escape::kCharacter, PairedCodePoint(value, low), 2 * kEscapeLength};
      }
      [[fallthrough]];
    default:
      return {Escape::kLoneSurrogate, 0, kEscapeLength};
  }
}

// A code point up to U+FFFF in UTF-8. Stores four bytes; the room for
// them is there. Three bytes, the length of Chinese text's escapes one
// after another, are asked about first, by a branch. The select this
// replaced became three computations and two selects in WebAssembly, and
// natively branches that asked about one byte first: decoding Chinese
// text is 9% faster in WebAssembly and 1 to 5% faster natively under
// SSE4. On escapes of one, two and three bytes at random, the native
// build decodes as fast as before.
char* PutUtf8UpToFFFF(char32_t codePoint, char* out) {
  std::uint32_t length, bytes;
  if (codePoint >= 0x800) {
    length = 3;
    bytes = (0xE0 | codePoint >> 12) | (0x80 | (codePoint >> 6 & 0x3F)) << 8 | (0x80 | (codePoint & 0x3F)) << 16;
  } else if (codePoint >= 0x80) {
    length = 2;
    bytes = (0xC0 | codePoint >> 6) | (0x80 | (codePoint & 0x3F)) << 8;
  } else {
    length = 1;
    bytes = codePoint;
  }
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &bytes, sizeof bytes);
  } else {
    for (int i = 0; i < 3; ++i) out[i] = static_cast<char>(bytes >> (8 * i));
  }
  return out + length;
}

// Any code point in UTF-8. Up to U+FFFF, stores four bytes, as
// PutUtf8UpToFFFF does.
char* PutUtf8(char32_t codePoint, char* out) {
  if (codePoint <= 0xFFFF) return PutUtf8UpToFFFF(codePoint, out);
  *out++ = static_cast<char>(0xF0 | codePoint >> 18);
  *out++ = static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
  *out++ = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
  *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  return out;
}

}  // namespace

// A character to write, decoded from an escape (`escape`, its bytes) or read
// as it stands (`escape` null).
char* EscapeDecoding::PutCharacter(char32_t codePoint, const unsigned char* escape, std::size_t escapeLength,
                                      char* out) const {
  if (to_ == TextEncoding::kUtf8) return PutUtf8(codePoint, out);
  unsigned char bytes[2];
  const int count = EncodeCodePoint(codePoint, bytes);
  // The codec makes "?" of what code page 936 cannot hold, and leaves some
  // characters out: neither may lose the character.
  const bool held = count > 0 && !(count == 1 && bytes[0] == '?' && codePoint != '?');
  if (held) {
    for (int i = 0; i < count; ++i) *out++ = static_cast<char>(bytes[i]);
    return out;
  }
  if (escape == nullptr) return PutOwnEscape(codePoint, out);
  std::memcpy(out, escape, escapeLength);
  return out + escapeLength;
}

// Copies `length` ASCII bytes 16 at a time: may read and store up to 16
// bytes past them. The first 16 are copied whatever the length, as
// between escapes a run of none and a run of a few take turns at random,
// which a branch on the length would guess wrong half the time.
inline char* CopyRun(const unsigned char* from, std::size_t length, char* out) {
  std::memcpy(out, from, 16);
  for (std::size_t done = 16; done < length; done += 16) std::memcpy(out + done, from + done, 16);
  return out + length;
}

// One block of 64 bytes at `at`, with at least kBlockRoom bytes from it:
// where it holds ASCII alone, its escapes of characters below the
// surrogates or above them are decoded and the rest copied as it stands,
// all found at once by the block kernel, and `at` moves past what was
// done (past the last escape, which may end beyond the block). Stops
// before an escape of a surrogate in the block's last six places, whose
// partner may come after it; does nothing with a block that holds other
// bytes, which the caller reads one character at a time.
// The output's encoding is decided once a block, not once an escape: with
// the encoding a constant, the compiler keeps the loop's registers over
// the escapes, which made decoding to UTF-8 8% faster under SSE4 and 14%
// under AVX-512 (the targets that decode escapes one at a time).
char* EscapeDecoding::DecodeBlock(const unsigned char* bytes, std::size_t& at, char* out) const {
  return to_ == TextEncoding::kUtf8 ? DecodeBlockTo<TextEncoding::kUtf8>(bytes, at, out)
                                    : DecodeBlockTo<TextEncoding::kGbk>(bytes, at, out);
}

template <TextEncoding kTo>
char* EscapeDecoding::DecodeBlockTo(const unsigned char* bytes, std::size_t& at, char* out) const {
  const unsigned char* const block = bytes + at;
  // In a WebAssembly module without threads (the page's and the
  // package's), the values lie at a fixed address, which V8 folds into
  // each load of the escape loop: one register fewer there, where V8
  // otherwise keeps the escapes' mask on the stack. Decoding is 4% faster.
#if defined(__wasm__) && !defined(__wasm_atomics__)
  static std::uint16_t values[simd::kBlockBytes];
#else
  std::uint16_t values[simd::kBlockBytes];
#endif
  const simd::EscapeBlockBytes kinds = simd::Kernels().escapeValues(block, values);
  if (kinds.high != 0) return out;
  // Where the target decodes a block at once.
  if (const auto utf8OfEscapeBlock = simd::Kernels().utf8OfEscapeBlock;
      kTo == TextEncoding::kUtf8 && utf8OfEscapeBlock != nullptr) {
    std::size_t taken;
    if (char* const end = utf8OfEscapeBlock(block, kinds.escapes, values, taken, out); end != nullptr) {
      at += taken;
      return end;
    }
  }
  std::size_t place = 0;
  for (std::uint64_t escapes = kinds.escapes; escapes != 0; escapes &= escapes - 1) {
    const auto next = static_cast<std::size_t>(std::countr_zero(escapes));
    const char32_t value = values[next];
    out = CopyRun(block + place, next - place, out);
    if ((value & 0xF800) == 0xD800) {
      // A surrogate: a high one pairs with a low one right after it; any
      // other stands as it is. Its partner's value is known within the
      // block only.
      const std::size_t after = next + kEscapeLength;
      if (after >= simd::kBlockBytes) {
        at += next;
        return out;
      }
      const char32_t low = values[after];
      if (IsHighSurrogate(value) && (escapes >> after & 1) != 0 && IsLowSurrogate(low)) {
        out = PutCharacter(PairedCodePoint(value, low), block + next, 2 * kEscapeLength, out);
        escapes &= ~(std::uint64_t{1} << after);
        place = after + kEscapeLength;
      } else {
        std::memcpy(out, block + next, kEscapeLength);
        out += kEscapeLength;
        place = after;
      }
      continue;
    }
    if constexpr (kTo == TextEncoding::kUtf8) {
      out = PutUtf8UpToFFFF(value, out);
    } else {
      out = PutCharacter(value, block + next, kEscapeLength, out);
    }
    place = next + kEscapeLength;
  }
  if (place < simd::kBlockBytes) {
    out = CopyRun(block + place, simd::kBlockBytes - place, out);
    place = simd::kBlockBytes;
  }
  at += place;
  return out;
}

std::size_t EscapeDecoding::DecodeSome(const unsigned char* bytes, std::size_t size, bool atEnd, char*& out,
                                          std::optional<std::size_t>& malformed) const {
  std::size_t at = 0;
  std::size_t oneAtATimeUntil = 0;
  while (at < size) {
    if (at >= oneAtATimeUntil && size - at >= kBlockRoom) {
      const std::size_t before = at;
      out = DecodeBlock(bytes, at, out);
      if (at != before) continue;
      oneAtATimeUntil = at + simd::kBlockBytes;
    }
    const unsigned char byte = bytes[at];
    if (byte == '\\' && size - at >= kEscapeLength && bytes[at + 1] == 'u') {
      // Most often an escape of a character below the surrogates or above
      // them: decided at once.
      const int first = kHexValues[bytes[at + 2]], second = kHexValues[bytes[at + 3]];
      const int third = kHexValues[bytes[at + 4]], fourth = kHexValues[bytes[at + 5]];
      const bool allHex = (first | second | third | fourth) >= 0;
      const auto value = static_cast<char32_t>(static_cast<unsigned>(first) << 12 | static_cast<unsigned>(second) << 8 |
                                               static_cast<unsigned>(third) << 4 | static_cast<unsigned>(fourth));
      if (allHex && (value & 0xF800) != 0xD800) {
        out = to_ == TextEncoding::kUtf8 ? PutUtf8UpToFFFF(value, out)
                                         : PutCharacter(value, bytes + at, kEscapeLength, out);
        at += kEscapeLength;
        continue;
      }
    }
    if (byte == '\\' && size - at >= 2 && bytes[at + 1] != 'u') {
      // A backslash before anything but "u" stands, at once.
      *out++ = '\\';
      ++at;
      continue;
    }
    if (byte == '\\') {
      const Escape escape = MatchEscape(bytes + at, size - at, atEnd);
      switch (escape.kind) {
        case Escape::kUndecided:
          return at;
        case Escape::kCharacter:
          out = PutCharacter(escape.codePoint, bytes + at, escape.length, out);
          break;
        case Escape::kLoneSurrogate:
          std::memcpy(out, bytes + at, escape.length);
          out += escape.length;
          break;
        case Escape::kNone:
          *out++ = '\\';
          ++at;
          continue;
      }
      at += escape.length;
    } else if (byte < 0x80) {
      *out++ = static_cast<char>(byte);
      ++at;
    } else if (from_ == TextEncoding::kUtf8) {
      char32_t codePoint;
      const int length = NextSequence(bytes + at, size - at, codePoint);
      if (length <= 0) {
        // Not UTF-8; or cut short, by the text's end or by these bytes'.
        if (length < 0 || atEnd) malformed = at;
        return at;
      }
      if (to_ == TextEncoding::kUtf8) {
        std::memcpy(out, bytes + at, static_cast<std::size_t>(length));
        out += length;
      } else {
        out = PutCharacter(codePoint, nullptr, 0, out);
      }
      at += static_cast<std::size_t>(length);
    } else {
      // A lead byte whose second byte may come next.
      if (byte >= 0x81 && at + 1 == size && !atEnd) return at;
      char32_t codePoint;
      const int length = DecodeCharacter(bytes + at, size - at, codePoint);
      if (to_ == TextEncoding::kGbk) {
        std::memcpy(out, bytes + at, static_cast<std::size_t>(length));
        out += length;
      } else {
        out = PutUtf8(codePoint, out);
      }
      at += static_cast<std::size_t>(length);
    }
  }
  return at;
}

// What is left undecided, as the carry: nothing else in it, so that
// carries compare by what they hold.
void EscapeDecoding::Undecide(const unsigned char* bytes, std::size_t length) {
  carry_ = Carry{};
  carry_.length = static_cast<std::uint8_t>(length);
  std::memcpy(carry_.undecided, bytes, length);
}

ConversionResult EscapeDecoding::Convert(std::string_view text, char* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const std::int64_t base = given_;
  given_ += static_cast<std::int64_t>(size);
  std::optional<std::size_t> malformed;
  auto stop = [&](std::int64_t at) {
    carry_ = Carry{};
    given_ = 0;
    return ConversionResult{out, at};
  };

  std::size_t at = 0;
  if (carry_.length != 0) {
    // What the last cut left undecided, with enough of these bytes to
    // decide it (an escape pair is 12 bytes).
    constexpr std::size_t kLookAhead = 2 * kEscapeLength;
    unsigned char joint[kMostUndecided + kLookAhead];
    const std::size_t carried = carry_.length;
    const std::size_t taken = std::min(size, kLookAhead);
    std::memcpy(joint, carry_.undecided, carried);
    std::memcpy(joint + carried, bytes, taken);
    const std::size_t decided = DecodeSome(joint, carried + taken, false, out, malformed);
    if (malformed) return stop(base - static_cast<std::int64_t>(carried) + static_cast<std::int64_t>(*malformed));
    if (decided < carried) {
      // Still undecided: these bytes were too few, and are all in it.
      Undecide(joint + decided, carried + taken - decided);
      return {out, std::nullopt};
    }
    at = decided - carried;
  }
  at += DecodeSome(bytes + at, size - at, false, out, malformed);
  if (malformed) return stop(base + static_cast<std::int64_t>(at));
  Undecide(bytes + at, size - at);
  return {out, std::nullopt};
}

ConversionResult EscapeDecoding::Finish(char* out) {
  std::optional<std::size_t> malformed;
  DecodeSome(carry_.undecided, carry_.length, true, out, malformed);
  ConversionResult result{out, std::nullopt};
  if (malformed) result.malformedAt = given_ - carry_.length + static_cast<std::int64_t>(*malformed);
  carry_ = Carry{};
  given_ = 0;
  return result;
}

bool NothingUndecidedAfter(std::string_view text, TextEncoding from) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  // Within an escape pair's length of the bytes' start, what a cut before
  // them carried may still be open.
  if (size < 2 * kEscapeLength) return false;
  // The last character whole: an ASCII byte, or in code page 936 a byte
  // that is never a lead byte, which always ends a character.
  if (bytes[size - 1] > (from == TextEncoding::kGbk ? 0x80 : 0x7F)) return false;
  // Only a backslash in the last 11 bytes can begin what is still open:
  // the last one does, unless what it begins is decided (an escape
  // whose partner a low surrogate would be decides later; an escape
  // before it that could pair with it ends with it).
  const std::size_t lowest = size - EscapeDecoding::kMostUndecided;
  for (std::size_t at = size; at-- > lowest;) {
    if (bytes[at] != '\\') continue;
    // In code page 936, a backslash after a lead byte may be its second.
    if (from == TextEncoding::kGbk && bytes[at - 1] >= 0x81) return false;
    return MatchEscape(bytes + at, size - at, false).kind != Escape::kUndecided;
  }
  return true;
}

ConvertedText DecodeEscapesInOnePass(std::string_view bytes, TextEncoding from, TextEncoding to) {
  return ConvertInOnePass(EscapeDecoding(from, to), bytes);
}

}  // namespace uescape
