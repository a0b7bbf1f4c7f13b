// A text converted a piece at a time, each piece by a converter of its
// own that starts from the state the piece before it ended in: the
// window's escapes from UTF-8 (straight, in one pass) or code page 936
// (the byte walk), a line at a time with lines; own escapes; or escapes
// decoded back to text. The filter's threads and the library's streams
// convert through it, cutting their texts anywhere: what a cut leaves
// open, a CR whose LF may come next among it, is the state's to carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "conversions/conversion_mode.h"
#include "conversions/conversion_result.h"
#include "conversions/escape_decoding.h"
#include "conversions/own_escapes.h"
#include "conversions/window_escapes_from_utf8.h"
#include "engine/streaming_conversion.h"

namespace uescape {

// What the window's escapes of code page 936 leave open: the byte walk's
// state and, with lines, a CR that ended the piece, kept back until the
// next piece says whether an LF follows it (a CR LF ends a line).
struct GbkWindowCarry {
  StreamingConversion::Carry walk;
  bool heldCarriageReturn = false;

  bool operator==(const GbkWindowCarry&) const = default;
};

// What a piece leaves open for the next piece of its text.
struct PieceState {
  // With lines: some of the current line has been converted already.
  bool lineOpen = false;
  // What the conversion of the mode in use has open; nothing at a text's
  // start, or where nothing is open.
  std::variant<std::monostate, GbkWindowCarry, WindowEscapesFromUtf8::Carry, OwnEscapes::Carry,
               EscapeDecoding::Carry>
      open;

  bool operator==(const PieceState&) const = default;
};

struct PieceResult : ConversionResult {
  PieceState state;
};

// Converts pieces, one at a time, on one thread.
class PieceConverter {
 public:
  explicit PieceConverter(ConversionMode mode) : mode_(mode) {}

  const ConversionMode& mode() const { return mode_; }

  // The room Convert needs in `out` for a piece of `bytes` bytes, whatever
  // its start state holds.
  std::size_t OutputRoom(std::size_t bytes) const;

  // Converts `piece`, which starts in `start` (a text's first piece:
  // PieceState{}) and, with `endsText`, ends its text.
  PieceResult Convert(std::string_view piece, const PieceState& start, bool endsText, char* out) const;

 private:
  PieceResult ConvertGbkToWindowEscapes(std::string_view piece, const PieceState& start, bool endsText,
                                        char* out) const;
  PieceResult ConvertUtf8ToWindowEscapes(std::string_view piece, const PieceState& start, bool endsText,
                                         char* out) const;
  PieceResult ConvertToOwnEscapes(std::string_view piece, const PieceState& start, bool endsText, char* out) const;
  PieceResult DecodeEscapes(std::string_view piece, const PieceState& start, bool endsText, char* out) const;

  ConversionMode mode_;
};

}  // namespace uescape
