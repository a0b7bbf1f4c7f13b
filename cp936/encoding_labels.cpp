/*
 * Finds the encoding a label names by trimming ASCII white space, lowering ASCII letters and
 * comparing the result with a fixed table of lower-case names. Both public functions go through
 * Normalised, so every table entry must stay lower case with no white space around it, or it can
 * never match.
 */
#include "cp936/encoding_labels.h"

#include <algorithm>
#include <array>
#include <string>

namespace uescape {
namespace {

// A lower-case label and the encoding it names; several labels share one encoding.
struct Label {
  std::string_view name;
  TextEncoding encoding;
};

// Lower case, as compared.
constexpr std::array kLabels{
    // UTF-8's labels in the web's encoding rules.
    Label{"unicode-1-1-utf-8", TextEncoding::kUtf8}, Label{"unicode11utf8", TextEncoding::kUtf8},
    Label{"unicode20utf8", TextEncoding::kUtf8}, Label{"utf-8", TextEncoding::kUtf8},
    Label{"utf8", TextEncoding::kUtf8}, Label{"x-unicode20utf8", TextEncoding::kUtf8},
    // GBK's labels there, GB2312's among them.
    Label{"chinese", TextEncoding::kGbk}, Label{"csgb2312", TextEncoding::kGbk},
    Label{"csiso58gb231280", TextEncoding::kGbk}, Label{"gb2312", TextEncoding::kGbk},
    Label{"gb_2312", TextEncoding::kGbk}, Label{"gb_2312-80", TextEncoding::kGbk},
    Label{"gbk", TextEncoding::kGbk}, Label{"iso-ir-58", TextEncoding::kGbk},
    Label{"x-gbk", TextEncoding::kGbk},
    // Code page 936 as iconv and Java name it.
    Label{"cp936", TextEncoding::kGbk}, Label{"windows-936", TextEncoding::kGbk},
    Label{"ms936", TextEncoding::kGbk},
};

bool IsAsciiWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Trims ASCII white space at both ends, then lowers only A to Z, so " GBK\t" becomes "gbk" and
// non-ASCII bytes pass unchanged.
std::string Normalised(std::string_view label) {
  while (!label.empty() && IsAsciiWhiteSpace(label.front())) label.remove_prefix(1);
  while (!label.empty() && IsAsciiWhiteSpace(label.back())) label.remove_suffix(1);
  std::string lower(label);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

}  // namespace

// A linear scan for an exact match; an empty or all-space label matches no entry and gives none.
std::optional<TextEncoding> EncodingOfLabel(std::string_view label) {
  const std::string wanted = Normalised(label);
  for (const Label& known : kLabels) {
    if (known.name == wanted) return known.encoding;
  }
  return std::nullopt;
}

// For example, "GB_18030 " normalises to "gb_18030" and returns true.
bool NamesGb18030(std::string_view label) {
  const std::string wanted = Normalised(label);
  return wanted == "gb18030" || wanted == "gb-18030" || wanted == "gb_18030";
}

}  // namespace uescape
