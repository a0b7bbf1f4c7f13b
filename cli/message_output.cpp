/*
 * Writes UTF-8 text to a stream as bytes, except on a Windows console, which gets the text
 * converted to UTF-16 through WriteConsoleW. IsConsole picks the path, and WriteMessage prefixes
 * and ends the line through either one.
 */
#include "cli/message_output.h"

#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <algorithm>

#include "cli/utf16.h"
#endif

namespace uescape::cli {

namespace {

bool IsConsole([[maybe_unused]] std::FILE* stream) {
#ifdef _WIN32
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  // GetConsoleMode succeeds only for a console handle; a file or a pipe fails it.
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
#else
  return false;
#endif
}

}  // namespace

void WriteText(std::FILE* stream, std::string_view utf8) {
#ifdef _WIN32
  if (IsConsole(stream)) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    std::fflush(stream);  // what the stream holds comes first
    const std::wstring wide = Utf16(std::string(utf8));
    for (std::size_t done = 0; done < wide.size();) {
      DWORD written = 0;
      // Written in chunks of at most 8192 UTF-16 units; a failed or empty write ends the loop so
      // it cannot spin.
      const DWORD count = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
      if (!WriteConsoleW(handle, wide.data() + done, count, &written, nullptr) || written == 0) return;
      done += written;
    }
    return;
  }
#endif
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

void WriteMessage(std::string_view text) {
  if (IsConsole(stderr)) {
    WriteText(stderr, "uescape-cli: " + std::string(text) + "\n");
  } else {
    std::fprintf(stderr, "uescape-cli: %.*s\n", static_cast<int>(text.size()), text.data());
  }
}

}  // namespace uescape::cli
