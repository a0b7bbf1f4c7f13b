// Messages for people go through _() so that they can be translated; the
// catalogue that translates them is looked up once, at start.
#pragma once

namespace uescape::cli {

// The message in the user's language, or `message` itself where the
// catalogue has no translation of it.
inline const char* Translate(const char* message) { return message; }

}  // namespace uescape::cli

#define _(message) ::uescape::cli::Translate(message)
