// The messages that CLI11, the option parser, writes about a wrong command
// line, in the user's language. CLI11 makes them in English, whole; the
// ones a command line of this program can bring about are known here as
// patterns with their variable parts (an option's name, a value) as "%s",
// in the catalogue like the program's own messages. A message that matches
// none stays as CLI11 wrote it.
#pragma once

#include <string>

namespace uescape::cli {

std::string TranslatedOptionLibraryMessage(const std::string& message);

}  // namespace uescape::cli
