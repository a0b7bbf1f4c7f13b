// Memory that cannot be had ends the run at once and cleanly, from
// whichever thread asked for it: the temporary file of -o is removed (its
// target stays as it was), one message names the input being read,
// "uescape-cli: NAME: out of memory", and the status is 1. What was
// already written to standard output stays written.
#pragma once

#include <string>

namespace uescape::cli {

// From here on, a failed allocation (operator new) ends the run so. First
// thing in main, before anything allocates; the message is in English
// until TranslateMemoryMessage.
void EndRunWhenMemoryRunsOut();

// The message in the user's language from here on: once, after
// StartTranslation (cli/translation.h).
void TranslateMemoryMessage();

// The input that the message names from here on ("-": standard input).
void NameInputForMemoryMessage(const std::string& name);

}  // namespace uescape::cli
