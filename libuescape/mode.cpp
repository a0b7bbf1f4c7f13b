/*
 * Turns the library's mode bit flags into a ConversionMode, refusing unknown bits and
 * contradictory combinations, and works out the output room a conversion of a given input size
 * asks for.
 */
#include "libuescape/mode.h"

#include <cstdint>

#include "conversions/piece_conversion.h"
#include "libuescape/uescape.h"

namespace uescape::library {

std::optional<ConversionMode> ModeOf(unsigned mode) {
  constexpr unsigned kKnown = UESCAPE_OWN_ESCAPES | UESCAPE_DECODE | UESCAPE_FROM_GBK | UESCAPE_TO_GBK | UESCAPE_LINES;
  const bool own = (mode & UESCAPE_OWN_ESCAPES) != 0;
  const bool decode = (mode & UESCAPE_DECODE) != 0;
  const bool lines = (mode & UESCAPE_LINES) != 0;
  const bool toGbk = (mode & UESCAPE_TO_GBK) != 0;
  // Own escapes and decoding exclude each other, lines go only with window escapes, and the GBK
  // target needs decoding; UESCAPE_TO_GBK alone gives nullopt.
  if ((mode & ~kKnown) != 0 || (own && decode) || (lines && (own || decode)) || (toGbk && !decode)) {
    return std::nullopt;
  }
  const TextEncoding from = (mode & UESCAPE_FROM_GBK) != 0 ? TextEncoding::kGbk : TextEncoding::kUtf8;
  if (decode) return ConversionMode::Decoding(from, toGbk ? TextEncoding::kGbk : TextEncoding::kUtf8);
  if (own) return ConversionMode::OwnEscapes(from);
  return ConversionMode::WindowEscapes(from, lines);
}

std::size_t OutputRoomOf(const ConversionMode& mode, std::size_t bytes) {
  // Every mode needs at most 6 bytes for each byte and a few dozen more.
  if (bytes > (SIZE_MAX - 1024) / 6) return SIZE_MAX;
  // Sizes past the guard return SIZE_MAX, so six bytes per input byte plus 1024 stays within
  // size_t here.
  return PieceConverter(mode).OutputRoom(bytes);
}

}  // namespace uescape::library
