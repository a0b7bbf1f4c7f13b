// Translation through the C library's gettext (glibc), for Linux.
#include "cli/translation.h"

#include <libintl.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace uescape::cli {
namespace {

constexpr const char* kDomain = "uescape-cli";

// The user's LC_MESSAGES and LC_CTYPE, for the system's error texts.
locale_t messagesLocale = static_cast<locale_t>(0);

// share/locale beside the folder that holds the program, or nothing where
// the program's path cannot be had.
std::string CatalogueFolder() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  std::string program(path, static_cast<std::size_t>(length));
  const std::size_t slash = program.rfind('/');
  if (slash == std::string::npos) return std::string();
  return program.substr(0, slash) + "/../share/locale";
}

}  // namespace

void StartTranslation() {
  // LC_MESSAGES alone: LC_CTYPE and LC_NUMERIC stay "C", so that nothing
  // the conversion or the progress line does (character classes, case,
  // decimal points) changes with the user's locale.
  setlocale(LC_MESSAGES, "");
  // gettext writes a translation in the character set of LC_CTYPE, which
  // is "C" (ASCII) here: it is told the user's instead, from a locale
  // object that leaves the program's own locale alone.
  messagesLocale = newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, "", static_cast<locale_t>(0));
  const char* codeset = messagesLocale ? nl_langinfo_l(CODESET, messagesLocale) : "UTF-8";
  bind_textdomain_codeset(kDomain, codeset);
  const std::string folder = CatalogueFolder();
  if (!folder.empty()) bindtextdomain(kDomain, folder.c_str());
  textdomain(kDomain);
}

const char* Translate(const char* message) { return dgettext(kDomain, message); }

std::string SystemErrorText(int number) {
  return messagesLocale ? strerror_l(number, messagesLocale) : std::strerror(number);
}

}  // namespace uescape::cli
