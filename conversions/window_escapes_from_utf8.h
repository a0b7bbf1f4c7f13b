// UTF-8 straight to escapes, in one pass, for texts that come in pieces:
// what the one-pass conversion gives for the code page 936 text that the
// codec makes of the UTF-8 (EncodeWellFormedUtf8), without making it. Each
// character is checked, decoded and looked up in the same step, in the
// index of what each code point yields (utf8_escape_index.h); runs of
// characters are checked 64 bytes at a time, with the engine's block scans.
//
// Line breaks are read as the codec reads them: CR LF, a lone CR and a
// lone LF are each one CR LF. A character whose code page 936 byte is a
// lone lead byte (U+F8F5) pairs with the bytes that follow it; from there
// on the characters go through the engine's one-pass conversion, byte by
// byte, until it has nothing open.
//
// What a cut between two pieces leaves open is carried to the next piece:
// the first bytes of a character whose last have not come, a CR whose LF
// may come next, and the byte walk's state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversions/conversion_result.h"
#include "conversions/utf8_escape_index.h"
#include "engine/streaming_conversion.h"

namespace uescape {

// The most that Convert or Finish writes for `bytes` bytes: one escape for
// each byte, one for what a cut carried, and the last entry's whole store
// (the byte walk's room is the same: StreamingOutputRoom).
constexpr std::size_t Utf8OutputRoom(std::size_t bytes) { return StreamingOutputRoom(bytes + 1); }

class WindowEscapesFromUtf8 {
 public:
  struct Carry {
    // The first bytes of a character whose last bytes have not come.
    unsigned char partial[3] = {};
    std::uint8_t partialLength = 0;
    // The last character was a CR: an LF right after it is part of the
    // same line break.
    bool afterCarriageReturn = false;
    // With LineBreaks::kEndLines: the current line has a character in it.
    bool lineOpen = false;
    // The byte walk's state, where a lone lead byte has opened it.
    StreamingConversion::Carry byteWalk;

    bool operator==(const Carry&) const = default;
  };


  explicit WindowEscapesFromUtf8(LineBreaks lineBreaks) : WindowEscapesFromUtf8(lineBreaks, Carry()) {}
  WindowEscapesFromUtf8(LineBreaks lineBreaks, Carry carry)
      : index_(TheUtf8EscapeIndex(lineBreaks)), endLines_(lineBreaks == LineBreaks::kEndLines),
        carry_(carry) {}

  static constexpr std::size_t OutputRoom(std::size_t bytes) { return Utf8OutputRoom(bytes); }

  // Converts the next `bytes` of the text into `out`, which has room for
  // OutputRoom(bytes.size()) bytes. Nothing more of this text may be
  // given once it has said where it stopped being UTF-8.
  ConversionResult Convert(std::string_view bytes, char* out);

  // The text ends here: writes what its last bytes yield (room:
  // Utf8OutputRoom(0)), and with LineBreaks::kEndLines the LF of a last
  // line that has none. A character cut short by the end is not UTF-8.
  // The conversion is then ready for the next text.
  ConversionResult Finish(char* out);

  const Carry& carry() const { return carry_; }

 private:
  char* ConvertBlock(const unsigned char* bytes, std::size_t& at, char* out);
  char* ConvertRun(const unsigned char* bytes, std::size_t size, std::size_t& at, char* out);
  char* PutCharacter(char32_t codePoint, char* out);
  char* PutThroughByteWalk(char32_t codePoint, std::uint32_t entry, char* out);
  char* EndText(char* out);

  const Utf8EscapeIndex& index_;
  bool endLines_;
  Carry carry_;
  std::int64_t given_ = 0;  // bytes given to Convert so far
};

// A whole UTF-8 text in one pass, as the filter converts it.
ConvertedText ConvertUtf8InOnePass(std::string_view utf8, LineBreaks lineBreaks);

}  // namespace uescape
