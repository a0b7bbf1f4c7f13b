// Own escapes, for texts that come in pieces: each character of U+0080 and
// above becomes "\u" and the four uppercase hexadecimal digits of its own
// code point (a character beyond U+FFFF, the escapes of its UTF-16
// surrogate pair, high then low), as Java, JSON and JavaScript read them;
// every ASCII byte, 00 to 7F, stands as it is. Nothing is dropped and
// nothing is normalised: line breaks, NUL, capitals, digits and U+FEFF
// (wherever it stands) are kept, so that decoding the escapes gives the
// text back.
//
// The text is read as UTF-8, or as code page 936 through the codec (80 is
// the euro sign, FF U+F8F5, a lead byte from 81 up pairs with the byte
// after it where the pair is a character). Runs of ASCII are copied 16
// bytes at a time.
//
// What a cut between two pieces leaves open is carried to the next piece:
// the first bytes of a character whose last have not come (at most three
// of UTF-8, one lead byte of code page 936).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversions/conversion_result.h"
#include "cp936/text_encoding.h"

namespace uescape {

struct OwnEscapeEntry;

class OwnEscapes {
 public:
  struct Carry {
    unsigned char partial[3] = {};
    std::uint8_t partialLength = 0;

    bool operator==(const Carry&) const = default;
  };


  // The most Convert writes for `bytes` bytes, or Finish for none: six for
  // each byte (code page 936's 80 is the escape of U+20AC), one character
  // that a cut carried in, and the few bytes that a wide store may write
  // past the end.
  static constexpr std::size_t OutputRoom(std::size_t bytes) { return 6 * bytes + 12 + 16; }

  explicit OwnEscapes(TextEncoding from) : OwnEscapes(from, Carry()) {}
  OwnEscapes(TextEncoding from, Carry carry);

  // Converts the next `bytes` of the text into `out` (room: OutputRoom).
  // Nothing more of this text may be given once it has said where it
  // stopped being in its encoding.
  ConversionResult Convert(std::string_view bytes, char* out);

  // The text ends here (room: OutputRoom(0)). A character cut short by
  // the end is malformed. The conversion is then ready for the next text.
  ConversionResult Finish(char* out);

  const Carry& carry() const { return carry_; }

 private:
  char* OwnEscapesOfRun(const unsigned char* bytes, std::size_t size, std::size_t& at, std::uint64_t starts,
                        std::uint64_t fourByteStarts, std::size_t end, char* out) const;
  // Converts the characters from `at` that need no byte after `size`;
  // stops at a malformed one (returning its offset) or at a character
  // that the end cuts short, which is left at `at`.
  std::optional<std::size_t> ConvertUtf8(const unsigned char* bytes, std::size_t size, std::size_t& at,
                                         char*& out) const;
  std::optional<std::size_t> ConvertGbk(const unsigned char* bytes, std::size_t size, std::size_t& at,
                                        char*& out) const;
  std::optional<std::size_t> ConvertSome(const unsigned char* bytes, std::size_t size, std::size_t& at,
                                         char*& out) const;
  ConversionResult Malformed(std::int64_t at, char* out);

  TextEncoding from_;
  Carry carry_;
  const OwnEscapeEntry* entries_;  // what each code point up to U+FFFF gives
  std::int64_t given_ = 0;  // bytes given to Convert so far
};

// The escape of one code point, U+0000 to U+10FFFF: 6 bytes, or 12 for a
// surrogate pair. Returns the end of what it wrote.
char* PutOwnEscape(char32_t codePoint, char* out);

// A whole text in one pass.
ConvertedText ConvertToOwnEscapesInOnePass(std::string_view text, TextEncoding from);

}  // namespace uescape
