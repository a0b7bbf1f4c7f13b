// A temporary file that must not outlive the program: when an interrupt
// (Ctrl+C) or a termination request ends it, the file is removed first.
#pragma once

#include <string>

namespace uescape::cli {

// Removes `path` if such a signal comes; an empty path forgets it. It
// allocates nothing, but for the UTF-16 of a path on Windows, where the
// wide form does not either.
void RemoveOnSignal(const std::string& path);
#ifdef _WIN32
void RemoveOnSignal(const std::wstring& path);
#endif

// Removes the file now, where the program must end at once for another
// reason (memory that cannot be had): no allocation, safe anywhere.
void RemovePendingFileNow();

}  // namespace uescape::cli
