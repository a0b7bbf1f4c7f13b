// A message with its variable parts filled in, made without allocating:
// for the message that must be ready before memory runs out
// (cli/out_of_memory.h). Only "%s" (a part, in turn) and "%%" are known;
// the catalogue's check keeps every translation to the same "%s" as its
// English. Other messages are made with Formatted (cli/formatted_text.h).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace uescape::cli {

// Writes `format` with each "%s" replaced by the next of `parts` (nothing
// where the parts have run out) into `buffer`, cut to `room` - 1 bytes and
// NUL-terminated; the length written.
std::size_t FormatInto(char* buffer, std::size_t room, const char* format,
                       std::initializer_list<std::string_view> parts);

}  // namespace uescape::cli
