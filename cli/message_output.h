// Text for people (the help, messages, the progress line) written to
// standard output or error. It is UTF-8, as everything the program writes;
// but a Windows console shows bytes in its own code page (936 on a Chinese
// system, 437 on many others), where UTF-8 Chinese turns to nonsense, so
// there the text goes to the console in UTF-16, as the console holds it.
// Output to a file or a pipe stays UTF-8 bytes everywhere.
#pragma once

#include <cstdio>
#include <string_view>

namespace uescape::cli {

void WriteText(std::FILE* stream, std::string_view utf8);

// "uescape-cli: TEXT" and a line feed on standard error, in one write.
// Where standard error is not a console, nothing is allocated: a message
// may be what a failed allocation elsewhere leads to, and an allocation
// that fails here would end the run in the middle of saying why.
void WriteMessage(std::string_view text);

}  // namespace uescape::cli
