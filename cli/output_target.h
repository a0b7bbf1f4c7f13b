// What the name given to -o (or a file given to -i) stands for, and so how
// it is written. A regular file, or a name that does not exist yet, is
// replaced whole: a new file beside it takes its name once all went well.
// A symbolic link is followed to the file it names, which is replaced so
// while the link stays a link. Anything else (a device, a FIFO, a socket,
// a process's descriptor such as /dev/stdout, and on Windows the devices
// NUL, CON and their kin) is written in place, as a shell's ">" writes it:
// replacing it would put a regular file where a device or a pipe was.
#pragma once

#include <optional>
#include <string>

namespace uescape::cli {

struct OutputTarget {
  // Whether the target is written in place rather than replaced.
  bool inPlace = false;
  // The name to open in place, or the file to replace, links followed.
  std::string path;
};

// On failure (a folder, a loop of links), `error` holds why.
std::optional<OutputTarget> FindOutputTarget(const std::string& name, std::string& error);

// Whether Windows takes `name` for one of its devices, as it does in any
// folder, in any case, with an extension or a colon after it: CON, NUL,
// PRN, AUX, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$. (On any system,
// so that it can be tested anywhere; only Windows asks.)
bool IsWindowsDeviceName(const std::string& name);

}  // namespace uescape::cli
