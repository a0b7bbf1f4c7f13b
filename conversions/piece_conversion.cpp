#include "conversions/piece_conversion.h"

namespace uescape {
namespace {

// The carry of the kind `Carry` that `state` holds, or a new one.
template <class Carry>
Carry OpenIn(const PieceState& state) {
  const Carry* open = std::get_if<Carry>(&state.open);
  return open != nullptr ? *open : Carry{};
}

// A state that holds `carry`, or nothing where nothing is open.
template <class Carry>
PieceState StateWith(bool lineOpen, const Carry& carry) {
  PieceState state;
  state.lineOpen = lineOpen;
  if (!(carry == Carry{})) state.open = carry;
  return state;
}

// A line of code page 936 ends: what its last bytes yield, and its LF.
char* EndLine(StreamingConversion& conversion, char* out) {
  out = conversion.Finish(out);
  *out++ = '\n';
  return out;
}

// Whole lines end at each LF, and a CR right before it belongs to the
// line break (one that ended the piece before is the caller's to join).
char* ConvertLines(std::string_view text, StreamingConversion& conversion, bool& lineOpen, char* out) {
  std::size_t at = 0;
  for (std::size_t lineFeed; (lineFeed = text.find('\n', at)) != std::string_view::npos; at = lineFeed + 1) {
    std::size_t end = lineFeed;
    if (end > at && text[end - 1] == '\r') --end;
    out = EndLine(conversion, conversion.Convert(text.substr(at, end - at), out));
    lineOpen = false;
  }
  if (at < text.size()) {
    out = conversion.Convert(text.substr(at), out);
    lineOpen = true;
  }
  return out;
}

}  // namespace

std::size_t PieceConverter::OutputRoom(std::size_t bytes) const {
  switch (mode_.writes()) {
    case Writes::kDecodedText:
      return EscapeDecoding::OutputRoom(bytes);
    case Writes::kOwnEscapes:
      return OwnEscapes::OutputRoom(bytes);
    case Writes::kWindowEscapes:
      break;
  }
  // A unit for every byte at most, and one for what a cut carried (in
  // UTF-8 too: no character gives more code page 936 bytes than it has,
  // but for a line break, which is one unit). With lines, a line break
  // is an LF rather than an escape, and the text's last line gains one.
  return Utf8OutputRoom(bytes) + (mode_.lines() ? 1 : 0);
}

// The byte walk, with lines a line at a time.
PieceResult PieceConverter::ConvertGbkToWindowEscapes(std::string_view piece, const PieceState& start,
                                                      bool endsText, char* out) const {
  GbkWindowCarry open = OpenIn<GbkWindowCarry>(start);
  bool lineOpen = start.lineOpen;
  StreamingConversion conversion(open.walk);
  if (!mode_.lines()) {
    out = conversion.Convert(piece, out);
    if (endsText) out = conversion.Finish(out);
  } else {
    if (open.heldCarriageReturn && !piece.empty() && piece.front() == '\n') {
      // The CR that ended the last piece and this LF: the line's end.
      out = EndLine(conversion, out);
      lineOpen = false;
      piece.remove_prefix(1);
      open.heldCarriageReturn = false;
    } else if (open.heldCarriageReturn && (!piece.empty() || endsText)) {
      // A CR alone, in the line.
      out = conversion.Convert("\r", out);
      lineOpen = true;
      open.heldCarriageReturn = false;
    }
    if (!endsText && !piece.empty() && piece.back() == '\r') {
      piece.remove_suffix(1);
      open.heldCarriageReturn = true;
    }
    out = ConvertLines(piece, conversion, lineOpen, out);
    if (endsText && lineOpen) {
      out = EndLine(conversion, out);
      lineOpen = false;
    }
  }
  open.walk = conversion.carry();
  return {{out, std::nullopt}, StateWith(lineOpen, open)};
}

// UTF-8 goes straight to escapes, in one pass; a byte-order mark at the
// text's start is U+FEFF, which code page 936 leaves out wherever it
// stands.
PieceResult PieceConverter::ConvertUtf8ToWindowEscapes(std::string_view piece, const PieceState& start,
                                                       bool endsText, char* out) const {
  WindowEscapesFromUtf8::Carry carry = OpenIn<WindowEscapesFromUtf8::Carry>(start);
  carry.lineOpen = start.lineOpen;
  WindowEscapesFromUtf8 conversion(mode_.lines() ? LineBreaks::kEndLines : LineBreaks::kEscaped, carry);
  ConversionResult converted = conversion.Convert(piece, out);
  if (endsText && !converted.malformedAt) converted = conversion.Finish(converted.end);
  carry = conversion.carry();
  const bool lineOpen = carry.lineOpen;
  carry.lineOpen = false;
  return {converted, StateWith(lineOpen, carry)};
}

// Own escapes: nothing of a line's end is touched.
PieceResult PieceConverter::ConvertToOwnEscapes(std::string_view piece, const PieceState& start, bool endsText,
                                                char* out) const {
  OwnEscapes conversion(mode_.from(), OpenIn<OwnEscapes::Carry>(start));
  ConversionResult converted = conversion.Convert(piece, out);
  if (endsText && !converted.malformedAt) converted = conversion.Finish(converted.end);
  return {converted, StateWith(false, conversion.carry())};
}

// Escapes back to text: nothing of a line's end is touched either.
PieceResult PieceConverter::DecodeEscapes(std::string_view piece, const PieceState& start, bool endsText,
                                          char* out) const {
  EscapeDecoding decoding(mode_.from(), mode_.to(), OpenIn<EscapeDecoding::Carry>(start));
  ConversionResult decoded = decoding.Convert(piece, out);
  if (endsText && !decoded.malformedAt) decoded = decoding.Finish(decoded.end);
  return {decoded, StateWith(false, decoding.carry())};
}

PieceResult PieceConverter::Convert(std::string_view piece, const PieceState& start, bool endsText,
                                    char* out) const {
  switch (mode_.writes()) {
    case Writes::kDecodedText:
      return DecodeEscapes(piece, start, endsText, out);
    case Writes::kOwnEscapes:
      return ConvertToOwnEscapes(piece, start, endsText, out);
    case Writes::kWindowEscapes:
      break;
  }
  return mode_.from() == TextEncoding::kUtf8 ? ConvertUtf8ToWindowEscapes(piece, start, endsText, out)
                                             : ConvertGbkToWindowEscapes(piece, start, endsText, out);
}

}  // namespace uescape
