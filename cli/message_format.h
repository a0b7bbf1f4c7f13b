// Messages with their variable parts filled in: the translated text of a
// message may put words around them as its language needs, so the parts
// cannot be glued on in English order. Only "%s" (a part, in turn) and
// "%%" are known; the catalogue's check keeps every translation to the
// same "%s" as its English.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace uescape::cli {

// Writes `format` with each "%s" replaced by the next of `parts` (nothing
// where the parts have run out) into `buffer`, cut to `room` - 1 bytes and
// NUL-terminated; the length written. Allocates nothing, for the message
// that is made before memory runs out.
std::size_t FormatInto(char* buffer, std::size_t room, const char* format,
                       std::initializer_list<std::string_view> parts);

std::string Formatted(const char* format, std::initializer_list<std::string_view> parts);
std::string Formatted(const char* format, const std::vector<std::string>& parts);

}  // namespace uescape::cli
