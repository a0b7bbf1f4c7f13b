// The WebAssembly module of the npm package: the library's calls with
// plain numbers for JavaScript, which keeps the module's memory (input,
// output and streams, allocated here) and reads the results from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "libuescape/uescape.h"

#define UESCAPE_JS_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// Memory for JavaScript's buffers: 0 where the module's memory cannot grow.
UESCAPE_JS_EXPORT(alloc) void* Allocate(std::size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }
UESCAPE_JS_EXPORT(free) void Free(void* address) { std::free(address); }

UESCAPE_JS_EXPORT(version) const char* Version() { return uescape_version(); }
UESCAPE_JS_EXPORT(output_room) std::size_t OutputRoom(unsigned mode, std::size_t length) {
  return uescape_output_room(mode, length);
}

// Counts go to JavaScript as doubles, which a Float64Array reads: exact
// for every count below 2^53, past 4 GiB too (a stream's offsets are
// 64-bit), where 32 bits would wrap.
using Count = double;

// One call; `counts` gets the bytes read (or the offset of the first bad
// one) and the bytes written.
UESCAPE_JS_EXPORT(convert)
int Convert(unsigned mode, const char* input, std::size_t length, char* output, std::size_t room, Count* counts) {
  const uescape_result result = uescape_convert(mode, input, length, output, room);
  counts[0] = static_cast<Count>(result.read);
  counts[1] = static_cast<Count>(result.written);
  return result.status;
}

// A stream, made ready for a text in `mode`; 0 where memory cannot be had
// (or the mode is none, which the package never asks for).
UESCAPE_JS_EXPORT(stream_new) uescape_stream* StreamNew(unsigned mode) {
  auto* const stream = static_cast<uescape_stream*>(std::calloc(1, sizeof(uescape_stream)));
  if (stream == nullptr) return nullptr;
  if (uescape_stream_init(stream, mode) != UESCAPE_OK) {
    std::free(stream);
    return nullptr;
  }
  return stream;
}

// Takes what it can of `length` input bytes into `room` bytes of output;
// `counts` gets the input bytes taken, the output bytes written and, with
// UESCAPE_MALFORMED, the first bad byte's offset in the text.
UESCAPE_JS_EXPORT(stream_convert)
int StreamConvert(uescape_stream* stream, const char* input, std::size_t length, char* output, std::size_t room,
                  int flush, Count* counts) {
  stream->next_in = input;
  stream->avail_in = length;
  stream->next_out = output;
  stream->avail_out = room;
  const int status = uescape_stream_convert(stream, flush);
  counts[0] = static_cast<Count>(length - stream->avail_in);
  counts[1] = static_cast<Count>(room - stream->avail_out);
  counts[2] = static_cast<Count>(stream->malformed_at);
  return status;
}

UESCAPE_JS_EXPORT(stream_reset) void StreamReset(uescape_stream* stream) { uescape_stream_reset(stream); }

UESCAPE_JS_EXPORT(stream_free) void StreamFree(uescape_stream* stream) {
  uescape_stream_end(stream);
  std::free(stream);
}
