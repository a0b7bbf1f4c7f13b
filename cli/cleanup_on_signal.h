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

// A file is made in two steps, so that no moment is left in which it
// exists and no ending knows of it: ReserveRemoval takes a place before
// the file is made, ArmRemoval names the file once it is made and gives
// back the place to forget it by (kNoPlace where the path is too long to
// hold), and ForgetOnSignal gives a place back where the file was not
// made. An ending that comes between the two waits for the place to be
// armed or given back.
// Neither allocates.
RemovalPlace ReserveRemoval();
#ifdef _WIN32
RemovalPlace ArmRemoval(RemovalPlace place, const std::wstring& path);
#else
RemovalPlace ArmRemoval(RemovalPlace place, const std::string& path);
#endif
void ForgetOnSignal(RemovalPlace place);

// Removes the files now, where the program must end at once for another
// reason (memory that cannot be had): no allocation, safe anywhere.
void RemovePendingFilesNow();

}  // namespace uescape::cli
