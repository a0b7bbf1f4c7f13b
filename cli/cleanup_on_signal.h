// A temporary file that must not outlive the program: when an interrupt
// (Ctrl+C) or a termination request ends it, the file is removed first.
#pragma once

#include <string>

namespace uescape::cli {

// Removes `path` if such a signal comes; an empty path forgets it.
void RemoveOnSignal(const std::string& path);

}  // namespace uescape::cli
