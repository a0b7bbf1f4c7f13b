// On Windows, file names and arguments between UTF-8, as the program
// holds them, and UTF-16, as the system takes them, whatever its code
// page.
#pragma once

#ifdef _WIN32
#include <string>

namespace uescape::cli {

std::wstring Utf16(const std::string& utf8);
std::string Utf8(const wchar_t* utf16);

}  // namespace uescape::cli
#endif
