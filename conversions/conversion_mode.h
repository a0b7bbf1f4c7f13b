// What a conversion does: which encoding it reads (from), what it writes
// (the window's escapes, own escapes, or text decoded from escapes), with
// the window's escapes whether each line is a text of its own (lines),
// and with decoding which encoding it writes (to). Made only through the
// three named ways below, so that no mode holds a combination that means
// nothing (lines with own escapes, an encoding to write escapes in).
#pragma once

#include "cp936/text_encoding.h"

namespace uescape {

enum class Writes { kWindowEscapes, kOwnEscapes, kDecodedText };

class ConversionMode {
 public:
  static constexpr ConversionMode WindowEscapes(TextEncoding from, bool lines = false) {
    return ConversionMode(from, Writes::kWindowEscapes, lines, TextEncoding::kUtf8);
  }
  static constexpr ConversionMode OwnEscapes(TextEncoding from) {
    return ConversionMode(from, Writes::kOwnEscapes, false, TextEncoding::kUtf8);
  }
  static constexpr ConversionMode Decoding(TextEncoding from, TextEncoding to) {
    return ConversionMode(from, Writes::kDecodedText, false, to);
  }

  constexpr TextEncoding from() const { return from_; }
  constexpr Writes writes() const { return writes_; }
  // The window's escapes only: a line of escapes, ended by an LF, for each
  // line of text.
  constexpr bool lines() const { return lines_; }
  // Decoding only: the encoding of the text written.
  constexpr TextEncoding to() const { return to_; }

  constexpr bool operator==(const ConversionMode&) const = default;

 private:
  constexpr ConversionMode(TextEncoding from, Writes writes, bool lines, TextEncoding to)
      : from_(from), writes_(writes), lines_(lines), to_(to) {}

  TextEncoding from_;
  Writes writes_;
  bool lines_;
  TextEncoding to_;
};

}  // namespace uescape
