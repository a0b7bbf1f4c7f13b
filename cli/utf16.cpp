/*
 * Converts text between UTF-8 and Windows UTF-16 with the system calls, each called twice: first
 * to measure, then to fill a buffer of that size.
 */
#include "cli/utf16.h"

#ifdef _WIN32
#include <windows.h>

namespace uescape::cli {

std::wstring Utf16(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  // With an explicit length, no terminator is counted, so `needed` is exactly the UTF-16 units
  // written.
  const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), needed);
  return wide;
}

std::string Utf8(const wchar_t* utf16) {
  // Passing -1 counts the terminating NUL, so an empty input still needs 1.
  const int needed = WideCharToMultiByte(CP_UTF8, 0, utf16, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 1) return std::string();
  std::string utf8(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16, -1, utf8.data(), needed, nullptr, nullptr);
  utf8.resize(utf8.size() - 1);  // the terminating NUL
  return utf8;
}

}  // namespace uescape::cli
#endif
