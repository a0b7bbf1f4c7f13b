// A stream's state as bytes, so that a text in pieces can go on in
// another stream: another object, another process (a pickled Python
// converter that moves between a cluster's workers). Each field is written
// on its own, little-endian, after a mark and the library's major version,
// and checked when read back: bytes from elsewhere can give a stream
// nothing that its own calls would not have left in it.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "libuescape/stream_state.h"
#include "libuescape/uescape.h"

namespace {

constexpr std::string_view kMark = "uescape-stream";

// Writes where there is room, and counts all the same.
class Writer {
 public:
  Writer(unsigned char* out, std::size_t room) : out_(out), room_(room) {}
  void Bytes(const void* bytes, std::size_t count) {
    if (out_ != nullptr && size_ + count <= room_ && count != 0) std::memcpy(out_ + size_, bytes, count);
    size_ += count;
  }
  void Number(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const auto byte = static_cast<unsigned char>(value >> (8 * i));
      Bytes(&byte, 1);
    }
  }
  std::size_t size() const { return size_; }

 private:
  unsigned char* out_;
  std::size_t room_;
  std::size_t size_ = 0;
};

// Reads while there is something; `ok` stays false once anything ran out
// or was out of its range.
class Reader {
 public:
  Reader(const unsigned char* in, std::size_t size) : in_(in), size_(size) {}
  bool Bytes(void* out, std::size_t count) {
    if (!ok || size_ - at_ < count) return ok = false;
    if (count != 0) std::memcpy(out, in_ + at_, count);
    at_ += count;
    return true;
  }
  std::uint64_t Number(int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      unsigned char byte = 0;
      Bytes(&byte, 1);
      value |= static_cast<std::uint64_t>(byte) << (8 * i);
    }
    return value;
  }
  std::uint64_t At(int bytes, std::uint64_t most) {
    const std::uint64_t value = Number(bytes);
    if (value > most) ok = false;
    return value;
  }
  bool Flag() { return At(1, 1) != 0; }
  // A byte kept back, or none (-1).
  std::int16_t HeldByte() { return static_cast<std::int16_t>(static_cast<std::int64_t>(At(2, 256)) - 1); }
  std::size_t Left() const { return size_ - at_; }
  bool ok = true;

 private:
  const unsigned char* in_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void HeldByte(Writer& out, std::int16_t byte) { out.Number(static_cast<std::uint64_t>(byte + 1), 2); }

template <std::size_t N>
void Partial(Writer& out, const unsigned char (&bytes)[N], std::uint8_t length) {
  out.Number(length, 1);
  out.Bytes(bytes, length);
}

template <std::size_t N>
void Partial(Reader& in, unsigned char (&bytes)[N], std::uint8_t& length) {
  length = static_cast<std::uint8_t>(in.At(1, N));
  if (in.ok) in.Bytes(bytes, length);
}

void Write(Writer& out, const uescape_state& state) {
  const uescape_stream& stream = *state.stream;
  const uescape::PieceState& carried = state.carried;
  out.Bytes(kMark.data(), kMark.size());
  out.Number(UESCAPE_VERSION_MAJOR, 1);
  out.Number(state.modeFlags, 4);
  out.Number(stream.total_in, 8);
  out.Number(stream.total_out, 8);
  out.Number(stream.malformed_at, 8);
  out.Number(state.malformed, 1);
  out.Number(state.ended, 1);
  out.Number(state.nextText, 1);
  out.Number(state.heldCarriageReturn, 1);
  HeldByte(out, carried.carry.heldLead);
  HeldByte(out, carried.carry.openUnit);
  out.Number(carried.lineOpen, 1);
  Partial(out, carried.utf8.partial, carried.utf8.partialLength);
  out.Number(carried.utf8.afterCarriageReturn, 1);
  out.Number(carried.utf8.lineOpen, 1);
  HeldByte(out, carried.utf8.byteWalk.heldLead);
  HeldByte(out, carried.utf8.byteWalk.openUnit);
  Partial(out, carried.decoding.undecided, carried.decoding.length);
  Partial(out, carried.own.partial, carried.own.partialLength);
  const std::size_t pending = state.pendingEnd - state.pendingStart;
  out.Number(pending, 8);
  out.Bytes(state.pending + state.pendingStart, pending);
}

}  // namespace

extern "C" {

size_t uescape_stream_save(const uescape_stream* stream, void* saved, size_t room) {
  if (!uescape::library::StreamIsReady(stream)) return 0;
  Writer counted(nullptr, 0);
  Write(counted, *stream->state);
  if (saved == nullptr || room < counted.size()) return counted.size();
  Writer out(static_cast<unsigned char*>(saved), room);
  Write(out, *stream->state);
  return out.size();
}

int uescape_stream_load(uescape_stream* stream, const void* saved, size_t size) {
  if (!uescape::library::StreamIsReady(stream) || (saved == nullptr && size != 0)) return UESCAPE_BAD_ARGUMENT;
  uescape_state& state = *stream->state;
  Reader in(static_cast<const unsigned char*>(saved), size);
  char mark[kMark.size()];
  if (!in.Bytes(mark, sizeof mark) || std::string_view(mark, sizeof mark) != kMark) return UESCAPE_BAD_ARGUMENT;
  if (in.Number(1) != UESCAPE_VERSION_MAJOR || in.Number(4) != state.modeFlags) return UESCAPE_BAD_ARGUMENT;
  const std::uint64_t totalIn = in.Number(8), totalOut = in.Number(8), malformedAt = in.Number(8);
  uescape::PieceState carried;
  const bool malformed = in.Flag(), ended = in.Flag(), nextText = in.Flag(), heldCarriageReturn = in.Flag();
  carried.carry.heldLead = in.HeldByte();
  carried.carry.openUnit = in.HeldByte();
  carried.lineOpen = in.Flag();
  Partial(in, carried.utf8.partial, carried.utf8.partialLength);
  carried.utf8.afterCarriageReturn = in.Flag();
  carried.utf8.lineOpen = in.Flag();
  carried.utf8.byteWalk.heldLead = in.HeldByte();
  carried.utf8.byteWalk.openUnit = in.HeldByte();
  Partial(in, carried.decoding.undecided, carried.decoding.length);
  Partial(in, carried.own.partial, carried.own.partialLength);
  const std::uint64_t pending = in.At(8, state.pendingRoom);
  // The output not yet written comes last: read once all else was found
  // in range and it is all that is left, so that a stream given bad bytes
  // stays as it was.
  if (!in.ok || in.Left() != pending || !in.Bytes(state.pending, static_cast<std::size_t>(pending))) {
    return UESCAPE_BAD_ARGUMENT;
  }
  state.carried = carried;
  state.malformed = malformed;
  state.ended = ended;
  state.nextText = nextText;
  state.heldCarriageReturn = heldCarriageReturn;
  state.pendingStart = 0;
  state.pendingEnd = static_cast<std::size_t>(pending);
  stream->total_in = totalIn;
  stream->total_out = totalOut;
  stream->malformed_at = malformedAt;
  return UESCAPE_OK;
}

}  // extern "C"
