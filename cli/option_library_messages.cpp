#include "cli/option_library_messages.h"

#include <optional>
#include <string_view>
#include <vector>

#include "cli/formatted_text.h"
#include "cli/translation.h"

namespace uescape::cli {
namespace {

// CLI11's own words (Debian 12's libcli11-dev, 2.3), for an unknown
// option, an option without its value, a value it cannot read, a number
// out of range.
constexpr const char* kPatterns[] = {
    N_("The following argument was not expected: %s"),
    N_("The following arguments were not expected: %s"),
    N_("%s: 1 required %s missing"),
    N_("Could not convert: %s = %s"),
    N_("%s: Value %s not in range %s to %s"),
};

// The parts of `message` that stand where `pattern` has "%s", where it
// matches: each part runs up to the first place where the pattern's next
// words follow, the last up to the words that end it.
std::optional<std::vector<std::string>> PartsMatching(std::string_view pattern, std::string_view message) {
  std::vector<std::string_view> words;
  for (std::size_t start = 0;;) {
    const std::size_t directive = pattern.find("%s", start);
    const std::size_t end = directive == std::string_view::npos ? pattern.size() : directive;
    words.push_back(pattern.substr(start, end - start));
    if (directive == std::string_view::npos) break;
    start = directive + 2;
  }
  if (message.substr(0, words.front().size()) != words.front()) return std::nullopt;
  message.remove_prefix(words.front().size());
  std::vector<std::string> parts;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const bool last = i + 1 == words.size();
    const std::size_t at = last ? (message.size() >= words[i].size() &&
                                           message.substr(message.size() - words[i].size()) == words[i]
                                       ? message.size() - words[i].size()
                                       : std::string_view::npos)
                                : message.find(words[i]);
    if (at == std::string_view::npos || at == 0) return std::nullopt;  // every part holds something
    parts.emplace_back(message.substr(0, at));
    message.remove_prefix(at + words[i].size());
  }
  if (!message.empty()) return std::nullopt;
  return parts;
}

}  // namespace

std::string TranslatedOptionLibraryMessage(const std::string& message) {
  for (const char* pattern : kPatterns) {
    if (const std::optional<std::vector<std::string>> parts = PartsMatching(pattern, message)) {
      // At most four parts; printf takes no notice of those left over.
      const auto part = [&](std::size_t i) { return i < parts->size() ? (*parts)[i].c_str() : ""; };
      return Formatted(_(pattern), part(0), part(1), part(2), part(3));
    }
  }
  return message;
}

}  // namespace uescape::cli
