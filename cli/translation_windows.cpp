// Translation on Windows, whose C runtime has no gettext: the catalogue
// that the Linux package ships, read by MoCatalogue from the folder
// "locale" beside the .exe, in the user's interface language.
#include "cli/translation.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/mo_catalogue.h"
#include "cli/utf16.h"

namespace uescape::cli {
namespace {

std::optional<MoCatalogue> catalogue;

// The folder that holds the program, with a final backslash.
std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::optional<std::string> FileBytes(const std::wstring& name) {
  FILE* file = _wfopen(name.c_str(), L"rb");
  if (!file) return std::nullopt;
  std::string bytes;
  char block[16384];
  std::size_t count;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, count);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

// The catalogues' names to try for a language, gettext's way ("zh_CN",
// then "zh"), from Windows' ("zh-CN", "zh-Hans-CN") or gettext's
// ("zh_CN.UTF-8") name of it. Simplified Chinese is zh_CN wherever it is
// used (China, Singapore) or named by its script alone.
std::vector<std::string> CatalogueNames(std::string language) {
  const std::size_t dot = language.find_first_of(".@");
  if (dot != std::string::npos) language.resize(dot);
  for (char& c : language) {
    if (c == '-') c = '_';
  }
  const std::string base = language.substr(0, language.find('_'));
  if (base == "zh" && (language == "zh_CN" || language == "zh_SG" || language.rfind("zh_Hans", 0) == 0)) {
    return {"zh_CN"};
  }
  if (language == base) return {language};
  return {language, base};
}

bool OpenCatalogue(const std::string& language) {
  const std::wstring folder = ProgramFolder();
  if (folder.empty()) return false;
  for (const std::string& name : CatalogueNames(language)) {
    std::optional<std::string> bytes =
        FileBytes(folder + L"locale\\" + Utf16(name) + L"\\LC_MESSAGES\\uescape-cli.mo");
    if (!bytes) continue;
    std::optional<MoCatalogue> parsed = MoCatalogue::Parse(std::move(*bytes));
    if (!parsed) continue;
    catalogue.emplace(std::move(*parsed));
    return true;
  }
  return false;
}

// The user's interface languages, most wanted first, as Windows names them.
std::vector<std::string> InterfaceLanguages() {
  std::vector<std::string> languages;
  ULONG count = 0, size = 0;
  if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) && size > 0) {
    std::wstring names(size, L'\0');
    if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) {
      for (const wchar_t* name = names.c_str(); *name; name += wcslen(name) + 1) languages.push_back(Utf8(name));
    }
  }
  if (languages.empty()) {
    wchar_t name[LOCALE_NAME_MAX_LENGTH];
    if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) > 0) {
      languages.push_back(Utf8(name));
    }
  }
  return languages;
}

}  // namespace

void StartTranslation() {
  // LANGUAGE first, a list as gettext reads it ("zh_CN:en"), as programs
  // built with gettext do on Windows too; then the interface's languages.
  // A language without a catalogue, English among them, is the program's
  // own English.
  std::vector<std::string> languages;
  const wchar_t* wanted = _wgetenv(L"LANGUAGE");
  if (wanted && *wanted) {
    const std::string list = Utf8(wanted);
    for (std::size_t start = 0; start <= list.size();) {
      const std::size_t end = std::min(list.find(':', start), list.size());
      if (end > start) languages.push_back(list.substr(start, end - start));
      start = end + 1;
    }
  } else {
    languages = InterfaceLanguages();
  }
  for (const std::string& language : languages) {
    if (language.rfind("en", 0) == 0 && (language.size() == 2 || language[2] == '_' || language[2] == '-')) return;
    if (OpenCatalogue(language)) return;
  }
}

const char* Translate(const char* message) {
  if (!catalogue) return message;
  const char* translation = catalogue->Find(message);
  return translation ? translation : message;
}

std::string SystemErrorText(int number) {
  char text[256] = {};
  strerror_s(text, sizeof text, number);
  return text;
}

}  // namespace uescape::cli
