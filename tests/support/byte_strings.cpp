/*
 * Test helpers that turn between bytes and their spelling: Hex reads a hexadecimal spelling into
 * bytes, ToHex spells bytes back, and Utf8Of gives the UTF-8 bytes of one code point. Bad
 * spellings stop the test through Misspelled.
 */
#include "tests/support/byte_strings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace uescape::testing {
namespace {
// A test spelled its bytes wrong. Where exceptions are off (WebAssembly),
// the test program stops with the reason.
[[noreturn]] void Misspelled(const char* why) {
#ifdef __cpp_exceptions
  // With exceptions on, the failing test reports the reason, and the rest of the run goes on.
  throw std::invalid_argument(why);
#else
  std::fprintf(stderr, "%s\n", why);
  std::abort();
#endif
}

int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  Misspelled("not a hexadecimal digit");
}
}  // namespace

// Whitespace is skipped anywhere, even between the two digits of one byte, and either letter case
// is accepted. For example, "E4 b880" gives the three bytes E4 B8 80. An empty spelling gives no
// bytes.
std::string Hex(std::string_view spelled) {
  std::string bytes;
  int pending = -1;
  for (char c : spelled) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    // pending holds the high nibble of a byte that is still open; -1 means no byte is open.
    if (pending < 0) {
      pending = Nibble(c);
    } else {
      bytes.push_back(static_cast<char>(pending * 16 + Nibble(c)));
      pending = -1;
    }
  }
  if (pending >= 0) Misspelled("odd number of hexadecimal digits");
  return bytes;
}

// The output uses upper case with one space between bytes and none at the ends, so ToHex(Hex("e4
// b8 80")) is "E4 B8 80".
std::string ToHex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string spelled;
  // Reading each byte as unsigned keeps b >> 4 within 0..15 for bytes of 0x80 and above.
  for (unsigned char b : bytes) {
    if (!spelled.empty()) spelled.push_back(' ');
    spelled.push_back(kDigits[b >> 4]);
    spelled.push_back(kDigits[b & 15]);
  }
  return spelled;
}

// The byte count follows the code point's range. For example, U+4E00 is below 0x10000, so it takes
// three bytes: 0xE0|4, 0x80|0x38 and 0x80|0, which gives E4 B8 80.
std::string Utf8Of(char32_t codePoint) {
  std::string bytes;
  if (codePoint < 0x80) {
    bytes += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    bytes += static_cast<char>(0xC0 | codePoint >> 6);
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    bytes += static_cast<char>(0xE0 | codePoint >> 12);
    bytes += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | codePoint >> 18);
    bytes += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
    bytes += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return bytes;
}

}  // namespace uescape::testing
