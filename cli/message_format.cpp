/*
 * Walks a format once, handing a callback each literal run, a "%" for "%%" and the next part for
 * "%s". FormatInto copies what fits of each into a fixed buffer and stops short of its end.
 */
#include "cli/message_format.h"

#include <algorithm>

namespace uescape::cli {
namespace {

// Calls `put` for each run of bytes of the message, in order.
template <typename Put>
void Walk(const char* format, std::initializer_list<std::string_view> parts, Put put) {
  auto part = parts.begin();
  const char* run = format;
  const char* at = format;
  for (; *at; ++at) {
    // Any other '%' stays literal, and so does a '%' that ends the format, since at[1] is then the
    // NUL.
    if (at[0] != '%' || (at[1] != 's' && at[1] != '%')) continue;
    put(std::string_view(run, static_cast<std::size_t>(at - run)));
    if (at[1] == '%') {
      put(std::string_view("%"));
    } else if (part != parts.end()) {
      put(std::string_view(*part++));
    }
    ++at;
    run = at + 1;
  }
  put(std::string_view(run, static_cast<std::size_t>(at - run)));
}

}  // namespace

std::size_t FormatInto(char* buffer, std::size_t room, const char* format,
                       std::initializer_list<std::string_view> parts) {
  if (room == 0) return 0;
  std::size_t length = 0;
  Walk(format, parts, [&](std::string_view bytes) {
    // Length never passes room - 1, so this never wraps and the NUL always has a place: with room
    // 4, "abcdef" keeps "abc".
    const std::size_t taken = std::min(bytes.size(), room - 1 - length);
    bytes.copy(buffer + length, taken);
    length += taken;
  });
  buffer[length] = '\0';
  return length;
}

}  // namespace uescape::cli
