// Escapes back to text, for texts that come in pieces: each "\u" followed
// by four hexadecimal digits (in either case) becomes its character, a
// high-surrogate escape followed at once by a low-surrogate escape the one
// character beyond U+FFFF they stand for, and everything else stays as it
// stands, byte for byte: a "\u" without four hexadecimal digits, a lone
// surrogate escape, and a backslash before anything else (a backslash
// escapes nothing: in "\\u4E2D" the first stands and the second begins the
// escape of 中).
//
// The text is read as UTF-8 or as code page 936 (a lead byte from 0x81 up
// pairs with the byte after it where the pair is a character; a backslash
// that is such a pair's second byte begins no escape) and written as UTF-8
// or code page 936. Where code page 936 is written, a character that it
// cannot hold (or that the codec leaves out) is written as the escape it
// came from, or, if it was not escaped, as its own escape: nothing is lost.
// Code page 936 bytes that stand for no character become U+FFFD in UTF-8.
//
// What a cut between two pieces leaves undecided (at most 11 bytes: the
// first bytes of a character, of an escape, or a high-surrogate escape
// and the start of what may be its low partner) is carried to the next
// piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversions/conversion_result.h"
#include "cp936/text_encoding.h"

namespace uescape {

class EscapeDecoding {
 public:
  static constexpr std::size_t kMostUndecided = 11;

  struct Carry {
    unsigned char undecided[kMostUndecided] = {};
    std::uint8_t length = 0;

    bool operator==(const Carry&) const = default;
  };


  EscapeDecoding(TextEncoding from, TextEncoding to) : EscapeDecoding(from, to, Carry()) {}
  EscapeDecoding(TextEncoding from, TextEncoding to, Carry carry) : from_(from), to_(to), carry_(carry) {}

  // The most Convert writes for `bytes` bytes, or Finish for none: three
  // bytes for each byte and each carried one (a code page 936 byte 80 is
  // three bytes of UTF-8; a character that code page 936 cannot hold, an
  // escape of up to three times its UTF-8 bytes).
  static constexpr std::size_t OutputRoom(std::size_t bytes) { return 3 * (bytes + kMostUndecided) + 16; }

  // Decodes the next `bytes` of the text into `out` (room: OutputRoom).
  // Nothing more of this text may be given once it has said where it
  // stopped being UTF-8.
  ConversionResult Convert(std::string_view bytes, char* out);

  // The text ends here: decides what was left undecided (room:
  // OutputRoom(0)). A UTF-8 character cut short by the end is not UTF-8.
  ConversionResult Finish(char* out);

  const Carry& carry() const { return carry_; }

 private:
  // Decodes from `bytes` what can be decided, given that the text goes on
  // after them unless `atEnd`; returns how many bytes it took, and sets
  // `malformed` to the offset of a byte that is not UTF-8.
  std::size_t DecodeSome(const unsigned char* bytes, std::size_t size, bool atEnd, char*& out,
                         std::optional<std::size_t>& malformed) const;
  // A block, what the kernel reads past it, and what its copies read.
  static constexpr std::size_t kBlockRoom = 64 + 16;
  char* DecodeBlock(const unsigned char* bytes, std::size_t& at, char* out) const;
  template <TextEncoding kTo>
  char* DecodeBlockTo(const unsigned char* bytes, std::size_t& at, char* out) const;
  char* PutCharacter(char32_t codePoint, const unsigned char* source, std::size_t sourceLength, char* out) const;
  void Undecide(const unsigned char* bytes, std::size_t length);

  TextEncoding from_;
  TextEncoding to_;
  Carry carry_;
  std::int64_t given_ = 0;
};

// Whether a decoding that has read `bytes`, a piece of a text, has decided
// all of them, so that what follows can be decoded afresh. Conservative: it
// may say no where nothing is open (always within 12 bytes of the piece's
// start, where what a cut before it carried may still be open), never yes
// where something is.
bool NothingUndecidedAfter(std::string_view bytes, TextEncoding from);

// A whole text decoded in one pass.
ConvertedText DecodeEscapesInOnePass(std::string_view bytes, TextEncoding from, TextEncoding to);

}  // namespace uescape
