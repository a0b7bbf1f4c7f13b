#include "libuescape/mode.h"

#include <cstdint>

#include "libuescape/uescape.h"

namespace uescape::library {

std::optional<Mode> ModeOf(unsigned mode) {
  constexpr unsigned kKnown = UESCAPE_OWN_ESCAPES | UESCAPE_DECODE | UESCAPE_FROM_GBK | UESCAPE_TO_GBK | UESCAPE_LINES;
  const bool own = (mode & UESCAPE_OWN_ESCAPES) != 0;
  const bool decode = (mode & UESCAPE_DECODE) != 0;
  const bool lines = (mode & UESCAPE_LINES) != 0;
  const bool toGbk = (mode & UESCAPE_TO_GBK) != 0;
  if ((mode & ~kKnown) != 0 || (own && decode) || (lines && (own || decode)) || (toGbk && !decode)) {
    return std::nullopt;
  }
  Mode chosen;
  chosen.from = (mode & UESCAPE_FROM_GBK) != 0 ? TextEncoding::kGbk : TextEncoding::kUtf8;
  chosen.lines = lines;
  if (decode) chosen.decodeTo = toGbk ? TextEncoding::kGbk : TextEncoding::kUtf8;
  chosen.escapes = own ? EscapeKind::kOwn : EscapeKind::kWindow;
  return chosen;
}

std::size_t OutputRoomOf(const Mode& mode, std::size_t bytes) {
  // Every mode needs at most 8 bytes for each byte and a few hundred more.
  if (bytes > (SIZE_MAX - 1024) / 8) return SIZE_MAX;
  return mode.Converter().OutputRoom(bytes);
}

}  // namespace uescape::library
