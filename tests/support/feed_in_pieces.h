// A text fed to a conversion in pieces, as the filter's threads and the
// library's streams feed it: cut before each offset of `cuts` (ascending,
// none past the text's end), each piece converted by a conversion of its
// own that takes over the carry the last one left, the last one finished;
// up to the first byte that is not in the input's encoding. The tests and
// the fuzz targets of every conversion feed their texts through this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "conversions/conversion_result.h"

namespace uescape::testing {

// `make(carry)` makes a conversion that starts from `carry`, a default
// Carry for the first piece; Conversion is WindowEscapesFromUtf8,
// OwnEscapes or EscapeDecoding.
template <class Conversion, class Make>
ConvertedText FeedInPieces(std::string_view text, std::span<const std::size_t> cuts, Make make) {
  std::string output(Conversion::OutputRoom(text.size()) + cuts.size() * Conversion::OutputRoom(0), '\0');
  char* out = output.data();
  typename Conversion::Carry carry{};
  ConvertedText converted;
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const std::size_t end = i < cuts.size() ? cuts[i] : text.size();
    Conversion piece = make(carry);
    ConversionResult result = piece.Convert(text.substr(begin, end - begin), out);
    if (!result.malformedAt && i == cuts.size()) result = piece.Finish(result.end);
    out = result.end;
    if (result.malformedAt) {
      converted.malformedAt = static_cast<std::size_t>(static_cast<std::int64_t>(begin) + *result.malformedAt);
      break;
    }
    carry = piece.carry();
    begin = end;
  }
  output.resize(static_cast<std::size_t>(out - output.data()));
  converted.bytes = std::move(output);
  return converted;
}

}  // namespace uescape::testing
