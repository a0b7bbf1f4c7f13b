// A stream's state, which the stream's calls (stream.cpp) keep and the
// calls that save and load it (saved_state.cpp) write out and read back.
#pragma once

#include <cstddef>

#include "conversions/piece_conversion.h"
#include "libuescape/uescape.h"

namespace uescape::library {

// The most a piece takes where the caller's buffer has too little room
// for it: the state's own buffer has room for this much.
constexpr std::size_t kPieceBytes = 4096;

}  // namespace uescape::library

struct uescape_state {
  uescape_stream* stream;  // the stream it was made for (a copied stream is not one)
  unsigned modeFlags;      // the mode as the caller named it
  uescape::PieceConverter converter;
  uescape::PieceState carried;  // what the last piece left open
  bool malformed = false;
  bool ended = false;     // the text's end has been converted
  bool nextText = false;  // the next call starts the next text

  // Output converted but not yet written: pending[pendingStart, pendingEnd).
  char* pending;
  std::size_t pendingRoom;
  std::size_t pendingStart = 0;
  std::size_t pendingEnd = 0;

  uescape_state(uescape_stream* owner, unsigned flags, const uescape::ConversionMode& mode, char* pendingBuffer,
                std::size_t pendingSize)
      : stream(owner), modeFlags(flags), converter(mode), pending(pendingBuffer), pendingRoom(pendingSize) {}

  void Restart() {
    carried = uescape::PieceState{};
    malformed = ended = nextText = false;
    pendingStart = pendingEnd = 0;
    stream->total_in = stream->total_out = 0;
    stream->malformed_at = 0;
  }
};

namespace uescape::library {

// Whether the stream holds a state made for it (not ended, not a copy).
inline bool StreamIsReady(const uescape_stream* stream) {
  return stream != nullptr && stream->state != nullptr && stream->state->stream == stream;
}

}  // namespace uescape::library
