// UTF-8 to escapes the long way, as the reference for the one-pass
// conversion straight from UTF-8: the codec encodes the whole text into
// code page 936 (a leading byte-order mark dropped, up to the first byte
// that begins no well-formed sequence), and the one-pass conversion of
// code page 936 converts that, the whole text at once, or with lines a
// line at a time, each line's escapes ended by an LF.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "conversions/conversion_result.h"
#include "cp936/cp936_codec.h"
#include "engine/streaming_conversion.h"

namespace uescape::testing {


inline ConvertedText ConvertThroughCodePage936(std::string_view utf8, bool lines) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::size_t skipped = utf8.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
  utf8.remove_prefix(skipped);
  std::string cp936(EncodedRoom(utf8.size()), '\0');
  char* end = cp936.data();
  const std::size_t read = EncodeWellFormedUtf8(utf8, end);
  cp936.resize(static_cast<std::size_t>(end - cp936.data()));

  ConvertedText converted;
  if (read < utf8.size()) converted.malformedAt = skipped + read;
  if (!lines) {
    converted.bytes = ConvertInOnePass(cp936);
    return converted;
  }
  const std::string_view text = cp936;
  std::size_t at = 0;
  for (std::size_t lineFeed; (lineFeed = text.find('\n', at)) != std::string_view::npos; at = lineFeed + 1) {
    std::size_t lineEnd = lineFeed;
    if (lineEnd > at && text[lineEnd - 1] == '\r') --lineEnd;
    converted.bytes += ConvertInOnePass(text.substr(at, lineEnd - at)) + '\n';
  }
  if (at < text.size()) converted.bytes += ConvertInOnePass(text.substr(at)) + '\n';
  return converted;
}

}  // namespace uescape::testing
