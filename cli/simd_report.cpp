/*
 * Builds what the CLI shows about the SIMD target: the chosen one with the available ones joined
 * by spaces, and a message when UESCAPE_SIMD names a target this processor cannot run or that does
 * not exist.
 */
#include "cli/simd_report.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/translation.h"
#include "simd/simd_targets.h"

namespace uescape::cli {
namespace {

std::string AvailableList() {
  std::string list;
  for (const std::string_view name : simd::AvailableTargets()) {
    if (!list.empty()) list += ' ';
    list += name;
  }
  return list;
}

std::string Formatted(const char* format, const std::string& name, const std::string& list) {
  // Measured first with a null buffer, then written into a string of that length; a negative
  // result gives an empty string.
  const int length = std::snprintf(nullptr, 0, format, name.c_str(), list.c_str());
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, format, name.c_str(), list.c_str());
  return text;
}

}  // namespace

std::string SimdLine() {
  return "SIMD: " + std::string(simd::ChosenTarget()) + " (available: " + AvailableList() + ")\n";
}

std::optional<std::string> SimdTargetError() {
  const std::optional<simd::MisnamedTarget> misnamed = simd::MisnamedTargetInEnvironment();
  if (!misnamed) return std::nullopt;
  const char* format = misnamed->known ? _("UESCAPE_SIMD=%s: this processor cannot run that SIMD target (it runs: %s)")
                                       : _("UESCAPE_SIMD=%s: no such SIMD target (this processor runs: %s)");
  return Formatted(format, misnamed->name, AvailableList());
}

}  // namespace uescape::cli
