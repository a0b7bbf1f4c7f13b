// What each conversion gives: of a piece, where its output ends and where
// its input stopped being in its encoding; of a whole text, its bytes and
// the same offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace uescape {

struct ConversionResult {
  char* end;  // of what was written
  // Where the input stopped being in its encoding: the offset of the
  // first byte that begins no character, counted from the first byte given
  // to this conversion (negative: a byte that a cut carried in). The output
  // is then that of the text as if it ended right before that byte, and
  // the conversion is ready for the next text.
  std::optional<std::int64_t> malformedAt;
};

struct ConvertedText {
  std::string bytes;
  std::optional<std::size_t> malformedAt;  // counted from the text's first byte

  bool operator==(const ConvertedText&) const = default;
};

// A whole text through `conversion` (WindowEscapesFromUtf8, OwnEscapes or
// EscapeDecoding), in one piece.
template <class Conversion>
ConvertedText ConvertInOnePass(Conversion conversion, std::string_view text) {
  std::string output(Conversion::OutputRoom(text.size()), '\0');
  ConversionResult result = conversion.Convert(text, output.data());
  if (!result.malformedAt) result = conversion.Finish(result.end);
  output.resize(static_cast<std::size_t>(result.end - output.data()));
  ConvertedText converted{std::move(output), std::nullopt};
  if (result.malformedAt) converted.malformedAt = static_cast<std::size_t>(*result.malformedAt);
  return converted;
}

}  // namespace uescape
