/*
 * Sizes the text with one vsnprintf into no buffer, then writes it with a second into a string of
 * that size.
 */
#include "cli/formatted_text.h"

#include <cstdarg>
#include <cstdio>

namespace uescape::cli {

std::string Formatted(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  // The first vsnprintf uses up its list, so the second needs a copy of its own.
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(length));
  }
  va_end(again);
  return text;
}

}  // namespace uescape::cli
