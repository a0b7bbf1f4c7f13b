#include "conversions/piece_conversion.h"

namespace uescape {

std::size_t PieceConverter::OutputRoom(std::size_t bytes) const {
  if (decodeTo_) return EscapeDecoding::OutputRoom(bytes);
  if (escapes_ == EscapeKind::kOwn) return OwnEscapes::OutputRoom(bytes);
  // A unit for every byte at most, in UTF-8 too (no character gives more
  // code page 936 bytes than it has, but for a line break, which is one
  // unit), and with --lines an LF for each.
  return Utf8OutputRoom(bytes) + (lines_ ? bytes + 1 : 0);
}

char* PieceConverter::ConvertLines(std::string_view text, StreamingConversion& conversion,
                                   PieceState& state, char* out) const {
  std::size_t at = 0;
  for (std::size_t lineFeed; (lineFeed = text.find('\n', at)) != std::string_view::npos; at = lineFeed + 1) {
    // A CR right before the LF belongs to the line break. A cut never
    // falls between them, so it is in this piece.
    std::size_t end = lineFeed;
    if (end > at && text[end - 1] == '\r') --end;
    out = conversion.Finish(conversion.Convert(text.substr(at, end - at), out));
    *out++ = '\n';
    state.lineOpen = false;
  }
  if (at < text.size()) {
    out = conversion.Convert(text.substr(at), out);
    state.lineOpen = true;
  }
  return out;
}

// UTF-8 goes straight to escapes, in one pass; a byte-order mark at the
// text's start is U+FEFF, which code page 936 leaves out wherever it
// stands.
PieceResult PieceConverter::ConvertUtf8(std::string_view piece, PieceState start, bool endsText,
                                        char* out) const {
  WindowEscapesFromUtf8::Carry carry = start.utf8;
  carry.lineOpen = start.lineOpen;
  WindowEscapesFromUtf8 conversion(lines_ ? LineBreaks::kEndLines : LineBreaks::kEscaped, carry);
  ConversionResult converted = conversion.Convert(piece, out);
  if (endsText && !converted.malformedAt) converted = conversion.Finish(converted.end);
  PieceResult result{converted.end, start, converted.malformedAt};
  result.state.utf8 = conversion.carry();
  result.state.lineOpen = result.state.utf8.lineOpen;
  result.state.utf8.lineOpen = false;
  return result;
}

// Escapes back to text: nothing of a line's end is touched.
PieceResult PieceConverter::Decode(std::string_view piece, PieceState start, bool endsText, char* out) const {
  EscapeDecoding decoding(encoding_, *decodeTo_, start.decoding);
  ConversionResult decoded = decoding.Convert(piece, out);
  if (endsText && !decoded.malformedAt) decoded = decoding.Finish(decoded.end);
  PieceResult result{decoded.end, start, decoded.malformedAt};
  result.state.decoding = decoding.carry();
  return result;
}

// Own escapes: nothing of a line's end is touched either.
PieceResult PieceConverter::ConvertToOwnEscapes(std::string_view piece, PieceState start, bool endsText,
                                                char* out) const {
  OwnEscapes conversion(encoding_, start.own);
  ConversionResult converted = conversion.Convert(piece, out);
  if (endsText && !converted.malformedAt) converted = conversion.Finish(converted.end);
  PieceResult result{converted.end, start, converted.malformedAt};
  result.state.own = conversion.carry();
  return result;
}

PieceResult PieceConverter::Convert(std::string_view piece, PieceState start, bool endsText, char* out) {
  if (decodeTo_) return Decode(piece, start, endsText, out);
  if (escapes_ == EscapeKind::kOwn) return ConvertToOwnEscapes(piece, start, endsText, out);
  if (encoding_ == TextEncoding::kUtf8) return ConvertUtf8(piece, start, endsText, out);
  PieceResult result{out, start, std::nullopt};
  StreamingConversion conversion(start.carry);
  if (lines_) {
    out = ConvertLines(piece, conversion, result.state, out);
    if (endsText && result.state.lineOpen) {
      out = conversion.Finish(out);
      *out++ = '\n';
      result.state.lineOpen = false;
    }
  } else {
    out = conversion.Convert(piece, out);
    if (endsText) out = conversion.Finish(out);
  }
  result.state.carry = conversion.carry();
  result.end = out;
  return result;
}

}  // namespace uescape
