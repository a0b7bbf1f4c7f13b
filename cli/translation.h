// Messages for people go through _() so that they can be translated; the
// catalogue that translates them is looked up once, at start.
//
// The catalogue is the domain "uescape-cli", under the folder "locale" of
// the program's own installation: share/locale beside the bin folder that
// holds the program on Linux (so the build tree, where the catalogue is
// compiled to build/PRESET/share/locale, works as an installation does),
// and the folder "locale" beside the .exe on Windows.
#pragma once

#include <string>

namespace uescape::cli {

// Picks the user's language and opens its catalogue: on Linux, as gettext
// does (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); on Windows, LANGUAGE where it
// is set, else the user's interface languages. Only messages follow the
// locale: the program's conversion never reads it. Once, in main, before
// any message is made.
void StartTranslation();

// The message in the user's language, or `message` itself where the
// catalogue has no translation of it.
const char* Translate(const char* message);

// The system's text for the error `number`, in the user's language where
// the system has it in that language (Linux; Windows' C runtime has its
// texts in English only).
std::string SystemErrorText(int number);

}  // namespace uescape::cli

#define _(message) ::uescape::cli::Translate(message)
// Marks a message for the catalogue where it is written; _() translates it
// where it is used.
#define N_(message) message
