// What a mode of the library's (uescape.h) asks for, as the piece
// converter takes it; no value for a mode that is none.
#pragma once

#include <cstddef>
#include <optional>

#include "conversions/piece_conversion.h"

namespace uescape::library {

struct Mode {
  TextEncoding from = TextEncoding::kUtf8;
  bool lines = false;
  std::optional<TextEncoding> decodeTo;
  EscapeKind escapes = EscapeKind::kWindow;

  PieceConverter Converter() const { return PieceConverter(from, lines, decodeTo, escapes); }
};

std::optional<Mode> ModeOf(unsigned mode);

// The room a conversion in `mode` needs for `bytes` bytes, or SIZE_MAX
// where that is more than a size_t holds.
std::size_t OutputRoomOf(const Mode& mode, std::size_t bytes);

}  // namespace uescape::library
