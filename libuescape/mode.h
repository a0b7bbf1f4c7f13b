// The conversion a mode of the library's (uescape.h) asks for; none for a
// mode that is none.
#pragma once

#include <cstddef>
#include <optional>

#include "conversions/conversion_mode.h"

namespace uescape::library {

std::optional<ConversionMode> ModeOf(unsigned mode);

// The room a conversion in `mode` needs for `bytes` bytes, or SIZE_MAX
// where that is more than a size_t holds.
std::size_t OutputRoomOf(const ConversionMode& mode, std::size_t bytes);

}  // namespace uescape::library
