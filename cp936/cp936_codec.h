// Between Unicode text and the code page 936 bytes that the conversion
// works on, with the tables that cp936_table_generator takes from the same
// converter as the Qt program (ICU's windows-936-2000): U+20AC is the byte
// 80, every two-byte character maps both ways as on Windows, a character
// that code page 936 cannot hold becomes "?" (once per character), and
// what the converter leaves out (default-ignorable characters it cannot
// map) is left out. The page's boxes and the command-line filter read
// text through it; UTF-8 is read with utfcpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/text.h"

namespace uescape {

// A box's text, UTF-8, in code page 936, with every line break (CR LF, a
// lone CR, a lone LF) as CR LF, the way the conversion reads line breaks.
// A NUL, which a text cannot hold, becomes "?". Malformed UTF-8 is read
// as U+FFFD for each byte that does not fit. (The page hands its boxes'
// text over as UTF-8, which the browser makes fastest; a lone surrogate
// arrives as U+FFFD and becomes "?", as it does in the Qt program.)
Text EncodeBoxText(std::string_view utf8);

// The most EncodeWellFormedUtf8 writes for `bytes` bytes: two for each
// (a lone CR or LF gives CR LF, longer characters at most two bytes).
constexpr std::size_t EncodedRoom(std::size_t bytes) { return 2 * bytes; }

// What EncodeBoxText makes of `utf8`, up to the first byte that begins no
// well-formed sequence (a sequence cut short by the end of `utf8` is not
// well-formed): writes it to `out` (room: EncodedRoom(utf8.size())) and
// returns how many bytes it read, all of them when every sequence is
// well-formed. A CR that ends `utf8` is taken as a lone CR.
std::size_t EncodeWellFormedUtf8(std::string_view utf8, char*& out);

// Code page 936 bytes as UTF-8 for a box.
Text DecodeToBoxText(std::string_view cp936);

// What a box given `cp936` gives back when read: the same as
// EncodeBoxText(DecodeToBoxText(cp936)), in one pass that copies every
// character that maps both ways as it stands.
Text RoundTripBoxText(std::string_view cp936);

// The code page 936 bytes of one code point, as EncodeBoxText gives them
// outside a line break: 0, 1 or 2 bytes in `bytes`; returns the count.
int EncodeCodePoint(char32_t codePoint, unsigned char bytes[2]);

// The character at the start of `available` (one or more) code page 936
// bytes, as DecodeToBoxText reads it: a lead byte with a byte after it
// that pairs with it into a character, or one byte alone (U+FFFD for a
// byte that stands for none). Returns its length, 1 or 2.
int DecodeCharacter(const unsigned char* bytes, std::size_t available, char32_t& codePoint);

}  // namespace uescape
