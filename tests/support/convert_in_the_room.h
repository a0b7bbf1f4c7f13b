// A whole text converted into exactly the room its conversion asks for,
// and finished into exactly the room that asks for nothing more, each
// ending before a page that may not be written: a write past either ends
// the test at once.
#pragma once

#include <string>
#include <string_view>

#include "conversions/conversion_result.h"
#include "tests/support/text_before_a_guard_page.h"

namespace uescape::testing {

// Conversion is WindowEscapesFromUtf8, OwnEscapes or EscapeDecoding.
template <class Conversion>
ConvertedText ConvertInTheRoomAskedFor(Conversion& conversion, std::string_view text) {
  const TextBeforeAGuardPage room(std::string(Conversion::OutputRoom(text.size()), '\0'));
  char* const out = const_cast<char*>(room.view().data());
  const ConversionResult converted = conversion.Convert(text, out);
  ConvertedText whole{std::string(out, converted.end), std::nullopt};
  if (converted.malformedAt) {
    whole.malformedAt = static_cast<std::size_t>(*converted.malformedAt);
    return whole;
  }
  const TextBeforeAGuardPage finishRoom(std::string(Conversion::OutputRoom(0), '\0'));
  char* const finishOut = const_cast<char*>(finishRoom.view().data());
  const ConversionResult finished = conversion.Finish(finishOut);
  whole.bytes.append(finishOut, finished.end);
  if (finished.malformedAt) whole.malformedAt = static_cast<std::size_t>(*finished.malformedAt);
  return whole;
}

}  // namespace uescape::testing
