// Streams: a text in pieces cut anywhere, into output buffers of any
// size. Each call converts a piece at a time with the piece converter,
// straight into the caller's buffer where it has the room, or else into
// the state's own buffer, which later calls empty into the caller's.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "conversions/piece_conversion.h"
#include "libuescape/allocation_failure.h"
#include "libuescape/mode.h"
#include "libuescape/stream_state.h"
#include "libuescape/uescape.h"

using uescape::ConversionMode;
using uescape::library::kPieceBytes;
using uescape::library::ModeOf;

namespace {

std::size_t PendingRoom(const uescape::PieceConverter& converter) { return converter.OutputRoom(kPieceBytes); }

void* Allocate(uescape_stream* stream, std::size_t size) {
  if (stream->alloc != nullptr) return stream->alloc(stream->opaque, size);
  return std::malloc(size);
}

void Free(uescape_stream* stream, void* address) {
  if (stream->free != nullptr) {
    stream->free(stream->opaque, address);
  } else {
    std::free(address);
  }
}

bool Ready(const uescape_stream* stream) { return uescape::library::StreamIsReady(stream); }

// Writes what is pending into the caller's buffer; whether all of it went.
bool Drain(uescape_stream* stream, uescape_state& state) {
  const std::size_t count = std::min(state.pendingEnd - state.pendingStart, stream->avail_out);
  if (count != 0) {
    std::memcpy(stream->next_out, state.pending + state.pendingStart, count);
    stream->next_out += count;
    stream->avail_out -= count;
    stream->total_out += count;
    state.pendingStart += count;
  }
  return state.pendingStart == state.pendingEnd;
}

// Converts the next `take` bytes of the caller's input into the caller's
// buffer or, where that has too little room, into the pending buffer.
void ConvertPiece(uescape_stream* stream, uescape_state& state, std::size_t take, bool endsText) {
  const std::string_view piece(stream->next_in, take);
  const std::size_t room = state.converter.OutputRoom(piece.size());
  const bool direct = room <= stream->avail_out;
  char* const out = direct ? stream->next_out : state.pending;
  const uescape::PieceResult result = state.converter.Convert(piece, state.carried, endsText, out);
  const auto written = static_cast<std::size_t>(result.end - out);
  if (direct) {
    stream->next_out += written;
    stream->avail_out -= written;
    stream->total_out += written;
  } else {
    state.pendingStart = 0;
    state.pendingEnd = written;
  }
  const std::uint64_t pieceStart = stream->total_in;
  stream->next_in += take;
  stream->avail_in -= take;
  stream->total_in += take;
  state.carried = result.state;
  if (result.malformedAt) {
    state.malformed = true;
    stream->malformed_at = static_cast<std::uint64_t>(static_cast<std::int64_t>(pieceStart) + *result.malformedAt);
  }
  if (endsText) state.ended = true;
}

int Convert(uescape_stream* stream, int flush) {
  uescape_state& state = *stream->state;
  // The counts of the text that ended stay for the caller to read until now.
  if (state.nextText) state.Restart();
  for (;;) {
    if (!Drain(stream, state)) return UESCAPE_OUTPUT_FULL;
    if (state.malformed) return UESCAPE_MALFORMED;
    if (state.ended) {
      state.nextText = true;
      return UESCAPE_OK;
    }
    if (stream->avail_in == 0 && flush == UESCAPE_MORE) return UESCAPE_OK;
    // As much as the caller's buffer has room for, or a piece the size of
    // the pending buffer's.
    std::size_t take = stream->avail_in;
    while (take > kPieceBytes && state.converter.OutputRoom(take) > stream->avail_out) take /= 2;
    take = std::max(std::min(take, stream->avail_in), std::min(stream->avail_in, kPieceBytes));
    const bool endsText = flush == UESCAPE_FINISH && take == stream->avail_in;
    ConvertPiece(stream, state, take, endsText);
  }
}

}  // namespace

extern "C" {

int uescape_stream_init_version(uescape_stream* stream, unsigned mode, int header_major, size_t stream_size) {
  if (header_major != UESCAPE_VERSION_MAJOR || stream_size != sizeof(uescape_stream)) return UESCAPE_BAD_VERSION;
  const std::optional<ConversionMode> chosen = ModeOf(mode);
  // An allocator is a pair: memory from one must go back to the other.
  if (stream == nullptr || !chosen || (stream->alloc == nullptr) != (stream->free == nullptr)) {
    return UESCAPE_BAD_ARGUMENT;
  }
  stream->state = nullptr;
  stream->total_in = stream->total_out = stream->malformed_at = 0;
  const std::size_t pendingRoom = PendingRoom(uescape::PieceConverter(*chosen));
  const std::size_t size = sizeof(uescape_state) + pendingRoom;
  void* const memory = Allocate(stream, size);
  if (memory == nullptr) return UESCAPE_NO_MEMORY;
  char* const pending = static_cast<char*>(memory) + sizeof(uescape_state);
  stream->state = new (memory) uescape_state(stream, mode, *chosen, pending, pendingRoom);
  return UESCAPE_OK;
}

int uescape_stream_convert(uescape_stream* stream, int flush) {
  if (!Ready(stream) || (flush != UESCAPE_MORE && flush != UESCAPE_FINISH) ||
      (stream->next_in == nullptr && stream->avail_in != 0) || (stream->next_out == nullptr && stream->avail_out != 0)) {
    return UESCAPE_BAD_ARGUMENT;
  }
  // Where the tables that the first conversion makes cannot be had,
  // nothing was taken or written.
  return uescape::library::ReturningOnAllocationFailure(UESCAPE_NO_MEMORY, [&] { return Convert(stream, flush); });
}

int uescape_stream_reset(uescape_stream* stream) {
  if (!Ready(stream)) return UESCAPE_BAD_ARGUMENT;
  stream->state->Restart();
  return UESCAPE_OK;
}

void uescape_stream_end(uescape_stream* stream) {
  if (!Ready(stream)) return;
  uescape_state* const state = stream->state;
  state->~uescape_state();
  Free(stream, state);
  stream->state = nullptr;
}

}  // extern "C"
