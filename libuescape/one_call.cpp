// The library's calls that keep no state: a whole text in one call, the
// room it needs, the version, the SIMD target in use and what the
// statuses mean.
#include <string_view>

#include "conversions/piece_conversion.h"
#include "libuescape/allocation_failure.h"
#include "libuescape/mode.h"
#include "libuescape/uescape.h"
#include "simd/simd_targets.h"

#ifndef UESCAPE_VERSION_TEXT
#error "UESCAPE_VERSION_TEXT: the version of the top-level CMakeLists.txt"
#endif

using uescape::ConversionMode;
using uescape::library::ModeOf;
using uescape::library::OutputRoomOf;

extern "C" {

// Each status has a fixed text; any other int, such as 42, gives "unknown status".
const char* uescape_status_text(int status) {
  switch (status) {
    case UESCAPE_OK: return "done";
    case UESCAPE_OUTPUT_FULL: return "the output buffer is full";
    case UESCAPE_MALFORMED: return "the input is not in its encoding";
    case UESCAPE_BAD_ARGUMENT: return "a bad argument";
    case UESCAPE_NO_MEMORY: return "out of memory";
    case UESCAPE_BAD_VERSION: return "the header and the library are of different versions";
    default: return "unknown status";
  }
}

const char* uescape_version(void) { return UESCAPE_VERSION_TEXT; }

// The target's name is a string literal of the target table's.
const char* uescape_simd_target(void) { return uescape::simd::ChosenTarget().data(); }

// A mode that is none gives 0, so 0 here can mean a refused mode as well as empty output; a room
// too large for a size_t comes back as SIZE_MAX.
size_t uescape_output_room(unsigned mode, size_t input_length) {
  const std::optional<ConversionMode> chosen = ModeOf(mode);
  return chosen ? OutputRoomOf(*chosen, input_length) : 0;
}

uescape_result uescape_convert(unsigned mode, const char* input, size_t input_length, char* output,
                               size_t output_room) {
  const std::optional<ConversionMode> chosen = ModeOf(mode);
  // A null pointer is taken only with a length or room of zero, so an empty input with a null
  // pointer still converts.
  if (!chosen || (input == nullptr && input_length != 0) || (output == nullptr && output_room != 0)) {
    return {UESCAPE_BAD_ARGUMENT, 0, 0};
  }
  // The converter is given no room, only a start, so the whole room the input may need is checked
  // first; one byte short gives UESCAPE_OUTPUT_FULL with nothing read or written.
  if (output_room < OutputRoomOf(*chosen, input_length)) return {UESCAPE_OUTPUT_FULL, 0, 0};
  return uescape::library::ReturningOnAllocationFailure(uescape_result{UESCAPE_NO_MEMORY, 0, 0}, [&] {
    const uescape::PieceConverter converter(*chosen);
    // A fresh piece state and an end of text: the whole input is one piece, and nothing is left
    // open after it.
    const uescape::PieceResult result = converter.Convert(std::string_view(input, input_length),
                                                          uescape::PieceState{}, true, output);
    const auto written = static_cast<size_t>(result.end - output);
    // On malformed input, read is the offset of the first bad byte and written counts what came
    // before it, e.g. "ab\xFF" "c" in window mode reads 2.
    if (result.malformedAt) {
      return uescape_result{UESCAPE_MALFORMED, static_cast<size_t>(*result.malformedAt), written};
    }
    return uescape_result{UESCAPE_OK, input_length, written};
  });
}

}  // extern "C"
