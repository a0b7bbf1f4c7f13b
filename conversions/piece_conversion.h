// A text converted a piece at a time, each piece by a converter of its
// own that starts from the state the piece before it ended in: the
// window's escapes from UTF-8 (straight, in one pass) or code page 936
// (the byte walk), a line at a time with lines; own escapes; or escapes
// decoded back to text. The filter's threads and the library's streams
// convert through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "conversions/escape_decoding.h"
#include "conversions/own_escapes.h"
#include "conversions/window_escapes_from_utf8.h"
#include "engine/streaming_conversion.h"

namespace uescape {

// What the conversion writes: the escapes the window's output box gains,
// or each character's own code point's, with ASCII as it stands.
enum class EscapeKind { kWindow, kOwn };

// What a piece leaves open for the next piece of its text.
struct PieceState {
  StreamingConversion::Carry carry;
  // With lines: some of the current line has been converted already.
  bool lineOpen = false;
  // UTF-8: what the conversion straight from UTF-8 has open (its lineOpen
  // is the one above).
  WindowEscapesFromUtf8::Carry utf8;
  // Decoding escapes: what it has not decided yet.
  EscapeDecoding::Carry decoding;
  // Own escapes: the first bytes of a character cut short.
  OwnEscapes::Carry own;

  bool operator==(const PieceState&) const = default;
};

struct PieceResult {
  char* end;  // the end of the escapes written
  PieceState state;
  // The offset in the piece of the first byte that begins no character of
  // the input's encoding (negative: one that a cut carried in); the
  // escapes are then those of the text as if it ended right before it.
  // (Code page 936 is read as it stands, but for own escapes.)
  std::optional<std::int64_t> malformedAt;
};

// Converts pieces, one at a time, on one thread.
class PieceConverter {
 public:
  // `decodeTo`: escapes are decoded, into that encoding, instead.
  PieceConverter(TextEncoding encoding, bool lines, std::optional<TextEncoding> decodeTo = std::nullopt,
                 EscapeKind escapes = EscapeKind::kWindow)
      : encoding_(encoding), lines_(lines), decodeTo_(decodeTo), escapes_(escapes) {}

  // The room Convert needs in `out` for a piece of `bytes` bytes.
  std::size_t OutputRoom(std::size_t bytes) const;

  // Converts `piece`, which starts in `start` (a text's first piece:
  // PieceState{}) and, with `endsText`, ends its text.
  PieceResult Convert(std::string_view piece, PieceState start, bool endsText, char* out);

 private:
  char* ConvertLines(std::string_view cp936, StreamingConversion& conversion, PieceState& state,
                     char* out) const;
  PieceResult ConvertUtf8(std::string_view piece, PieceState start, bool endsText, char* out) const;
  PieceResult Decode(std::string_view piece, PieceState start, bool endsText, char* out) const;
  PieceResult ConvertToOwnEscapes(std::string_view piece, PieceState start, bool endsText, char* out) const;

  TextEncoding encoding_;
  bool lines_;
  std::optional<TextEncoding> decodeTo_;
  EscapeKind escapes_;
};

}  // namespace uescape
