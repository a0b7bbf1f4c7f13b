// How the filter cuts a text into pieces and converts each one.
//
// A text (one file, or standard input) is read in pieces of up to a few
// hundred kilobytes, converted on several threads and written in order.
// A cut never falls between a CR and an LF, nor, in UTF-8, inside a
// character. Most cuts fall right after a byte that closes whatever the
// conversion had open (an ASCII byte other than CR), so that the piece
// after it starts afresh and can be converted at once, side by side with
// the one before; where a long stretch has no such byte, the piece after
// the cut goes on from the state the piece before it ends in, and waits
// for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cp936/escape_decoding.h"
#include "cp936/own_escape_conversion.h"
#include "cp936/utf8_streaming_conversion.h"
#include "engine/streaming_conversion.h"

namespace uescape::cli {

using Encoding = TextEncoding;

// What the conversion writes: the escapes the window's output box gains,
// or each character's own code point's, with ASCII as it stands.
enum class EscapeKind { kWindow, kOwn };

// What a piece leaves open for the next piece of its text.
struct PieceState {
  StreamingConversion::Carry carry;
  // With --lines: some of the current line has been converted already.
  bool lineOpen = false;
  // UTF-8: what the conversion straight from UTF-8 has open (its lineOpen
  // is the one above).
  Utf8StreamingConversion::Carry utf8;
  // Decoding escapes: what it has not decided yet.
  StreamingDecoding::Carry decoding;
  // Own escapes: the first bytes of a character cut short.
  OwnEscapeConversion::Carry own;

  bool operator==(const PieceState&) const = default;
};

struct Cut {
  // Where the piece ends: 0 when the bytes so far allow no cut (too few).
  std::size_t at = 0;
  // The piece after the cut starts in this state, known without the
  // pieces before it; otherwise it goes on from where they end.
  std::optional<PieceState> nextStarts;
};

// Where to end a piece of `bytes`, the start of what is left of a text
// that goes on after them: at the last place in the final `searched`
// bytes after which the next piece starts afresh (converted, or with
// `decoding` decoded), or else as late as a cut may fall.
Cut ChooseCut(std::string_view bytes, Encoding encoding, std::size_t searched, bool decoding = false);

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
  PieceConverter(Encoding encoding, bool lines, std::optional<Encoding> decodeTo = std::nullopt,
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

  Encoding encoding_;
  bool lines_;
  std::optional<Encoding> decodeTo_;
  EscapeKind escapes_;
};

}  // namespace uescape::cli
