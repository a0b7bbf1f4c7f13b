// One UTF-8 sequence, checked and decoded: what the filter's one-pass
// conversion and its decoding of escapes read UTF-8 with, a character at a
// time.
#pragma once

#include <cstddef>

namespace uescape {

// The well-formed UTF-8 sequence at the start of `bytes` (`available` of
// them): its length, with its code point in `codePoint`; 0 when the bytes
// are the start of one that they cut short; -1 when none begins there.
// Well-formed as Unicode has it: no overlong form, no surrogate, nothing
// past U+10FFFF.
inline int NextSequence(const unsigned char* bytes, std::size_t available, char32_t& codePoint) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  int length;
  char32_t value;
  // The range of the second byte; every later byte is 80 to BF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong below
    if (lead == 0xED) high = 0x9F;  // surrogates above
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong below
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF above
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= available) return 0;
    const unsigned char next = bytes[i];
    if (next < low || next > high) return -1;
    low = 0x80;
    high = 0xBF;
    value = value << 6 | (next & 0x3F);
  }
  codePoint = value;
  return length;
}


}  // namespace uescape
