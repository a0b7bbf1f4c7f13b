#include "cli/text_pieces.h"

namespace uescape::cli {
namespace {

constexpr unsigned char kCarriageReturn = '\r';
constexpr unsigned char kLineFeed = '\n';

bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 sequence that `lead` begins (1 for a byte that
// begins none, which the reading then reports).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Whether a cut may fall right before bytes[at] (0 < at <= size), with
// bytes[size] and on unknown.
bool CutAllowed(const unsigned char* bytes, std::size_t size, std::size_t at, Encoding encoding) {
  if (encoding == Encoding::kGbk) return true;
  if (at < size) return !IsContinuationByte(bytes[at]);
  // At the end: the last sequence must be whole. A stray continuation
  // byte or a byte that begins nothing is malformed whatever follows.
  std::size_t lead = at;
  while (lead > 0 && at - lead < 4 && IsContinuationByte(bytes[lead - 1])) --lead;
  if (lead == 0 || at - lead == 4) return true;
  return SequenceLength(bytes[lead - 1]) <= at - (lead - 1);
}

// A byte after which the conversion has nothing open, so that the piece
// after a cut there can start afresh: one that ends a character in both
// walks of code page 936 (ASCII, and 0x80, which stands alone or ends a
// pair) and in UTF-8 (ASCII), but not a CR, which may begin a CR LF. (In
// UTF-8 every whole character would do for the conversion, but one that
// code page 936 leaves out, such as the byte-order mark, would leave a
// line of --lines looking empty where the cut says it is not.)
bool ClosesEverything(unsigned char byte, Encoding encoding) {
  const unsigned char last = encoding == Encoding::kGbk ? 0x80 : 0x7F;
  return byte <= last && byte != kCarriageReturn;
}

}  // namespace

Cut ChooseCut(std::string_view text, Encoding encoding, std::size_t searched, bool decoding) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const std::size_t lowest = size > searched ? size - searched : 1;
  for (std::size_t at = size; at >= lowest && at > 0; --at) {
    if (!ClosesEverything(bytes[at - 1], encoding) || !CutAllowed(bytes, size, at, encoding)) continue;
    // Decoding, an escape may still be open there.
    if (decoding && !NothingUndecidedAfter(text.substr(0, at), encoding)) continue;
    return {at, PieceState{bytes[at - 1] != kLineFeed, {}}};
  }
  // No such byte: the latest place a cut may fall, within a character's
  // length of the end.
  for (std::size_t at = size; at > 0 && size - at < 8; --at) {
    if (CutAllowed(bytes, size, at, encoding)) return {at, std::nullopt};
  }
  return {};
}

}  // namespace uescape::cli
