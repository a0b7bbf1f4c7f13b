// Text made from a printf format, as translated messages are: a
// translation may move a word but keeps each directive.
#pragma once

#include <string>

namespace uescape::cli {

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string Formatted(const char* format, ...);

}  // namespace uescape::cli
