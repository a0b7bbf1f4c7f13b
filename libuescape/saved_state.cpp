// A stream's state as bytes, so that a text in pieces can go on in
// another stream: another object, another process (a pickled Python
// converter that moves between a cluster's workers). Each field is written
// on its own, little-endian, after a mark and the library's major version,
// and checked when read back: bytes from elsewhere can give a stream
// nothing that its own calls would not have left in it.
#include <cstdint>
#include <cstring>
#include <variant>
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

void WalkCarry(Writer& out, const uescape::StreamingConversion::Carry& walk) {
  HeldByte(out, walk.heldLead);
  HeldByte(out, walk.openUnit);
}

bool WalkCarry(Reader& in, uescape::StreamingConversion::Carry& walk) {
  walk.heldLead = in.HeldByte();
  walk.openUnit = in.HeldByte();
  return in.ok;
}

// What the mode in use has open: which of the carries (its index in the
// piece state), then its fields.
void Open(Writer& out, const uescape::PieceState& carried) {
  out.Number(carried.open.index(), 1);
  if (const auto* gbk = std::get_if<uescape::GbkWindowCarry>(&carried.open)) {
    WalkCarry(out, gbk->walk);
    out.Number(gbk->heldCarriageReturn, 1);
  } else if (const auto* utf8 = std::get_if<uescape::WindowEscapesFromUtf8::Carry>(&carried.open)) {
    Partial(out, utf8->partial, utf8->partialLength);
    out.Number(utf8->afterCarriageReturn, 1);
    out.Number(utf8->lineOpen, 1);
    WalkCarry(out, utf8->byteWalk);
  } else if (const auto* own = std::get_if<uescape::OwnEscapes::Carry>(&carried.open)) {
    Partial(out, own->partial, own->partialLength);
  } else if (const auto* decoding = std::get_if<uescape::EscapeDecoding::Carry>(&carried.open)) {
    Partial(out, decoding->undecided, decoding->length);
  }
}

bool Open(Reader& in, uescape::PieceState& carried) {
  switch (in.At(1, std::variant_size_v<decltype(carried.open)> - 1)) {
    case 0:
      carried.open = std::monostate{};
      break;
    case 1: {
      uescape::GbkWindowCarry gbk;
      WalkCarry(in, gbk.walk);
      gbk.heldCarriageReturn = in.Flag();
      carried.open = gbk;
      break;
    }
    case 2: {
      uescape::WindowEscapesFromUtf8::Carry utf8;
      Partial(in, utf8.partial, utf8.partialLength);
      utf8.afterCarriageReturn = in.Flag();
      utf8.lineOpen = in.Flag();
      WalkCarry(in, utf8.byteWalk);
      carried.open = utf8;
      break;
    }
    case 3: {
      uescape::OwnEscapes::Carry own;
      Partial(in, own.partial, own.partialLength);
      carried.open = own;
      break;
    }
    case 4: {
      uescape::EscapeDecoding::Carry decoding;
      Partial(in, decoding.undecided, decoding.length);
      carried.open = decoding;
      break;
    }
    default:
      return false;
  }
  return in.ok;
}

void Write(Writer& out, const uescape_state& state) {
  const uescape_stream& stream = *state.stream;
  out.Bytes(kMark.data(), kMark.size());
  out.Number(UESCAPE_VERSION_MAJOR, 1);
  out.Number(state.modeFlags, 4);
  out.Number(stream.total_in, 8);
  out.Number(stream.total_out, 8);
  out.Number(stream.malformed_at, 8);
  out.Number(state.malformed, 1);
  out.Number(state.ended, 1);
  out.Number(state.nextText, 1);
  out.Number(state.carried.lineOpen, 1);
  Open(out, state.carried);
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
  const bool malformed = in.Flag(), ended = in.Flag(), nextText = in.Flag();
  carried.lineOpen = in.Flag();
  // (A carry of another mode's conversion would be read as none by this
  // mode's, which takes only its own.)
  if (!Open(in, carried)) return UESCAPE_BAD_ARGUMENT;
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
  state.pendingStart = 0;
  state.pendingEnd = static_cast<std::size_t>(pending);
  stream->total_in = totalIn;
  stream->total_out = totalOut;
  stream->malformed_at = malformedAt;
  return UESCAPE_OK;
}

}  // extern "C"
