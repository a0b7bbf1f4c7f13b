// The names people give the two encodings: the labels the web's encoding
// rules read as UTF-8 or as GBK, and the names iconv takes for code page
// 936. Many Chinese files, editors and pages still call text "GB2312"
// that is really GBK, and browsers read it so; this program does too.
#pragma once

#include <optional>
#include <string_view>

#include "cp936/text_encoding.h"

namespace uescape {

// The encoding a label names, compared without regard to ASCII case and
// with ASCII white space around it ignored; none for a label of neither.
std::optional<TextEncoding> EncodingOfLabel(std::string_view label);

// Whether the label names GB 18030, GBK's four-byte superset, which this
// program does not read: worth a message of its own, not "unknown".
bool NamesGb18030(std::string_view label);

}  // namespace uescape
