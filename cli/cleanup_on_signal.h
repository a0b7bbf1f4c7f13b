// Temporary files that must not outlive the program: when an interrupt
// (Ctrl+C) or a termination request ends it, they are removed first. With
// -i, each thread may have one of its own.
#pragma once

#include <cstddef>
#include <string>

namespace uescape::cli {

// A place in the list of files to remove; kNoPlace where the list was
// full or the path too long (the file is then only removed by its owner).
using RemovalPlace = std::size_t;
inline constexpr RemovalPlace kNoPlace = static_cast<RemovalPlace>(-1);

// Removes `path` if such a signal comes, until ForgetOnSignal. It
// allocates nothing, but for the UTF-16 of a path on Windows, where the
// wide form does not either.
RemovalPlace RemoveOnSignal(const std::string& path);
#ifdef _WIN32
RemovalPlace RemoveOnSignal(const std::wstring& path);
#endif
void ForgetOnSignal(RemovalPlace place);

// Removes the files now, where the program must end at once for another
// reason (memory that cannot be had): no allocation, safe anywhere.
void RemovePendingFilesNow();

}  // namespace uescape::cli
