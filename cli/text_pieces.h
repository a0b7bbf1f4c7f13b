// How the filter cuts a text into pieces (each converted as piece_conversion.h says).
//
// A text (one file, or standard input) is read in pieces of up to a few
// hundred kilobytes, converted on several threads and written in order.
// A cut may fall anywhere but, in UTF-8, inside a character: the
// conversion carries what it leaves open, a CR whose LF may follow among
// it, to the next piece. Most cuts fall right after a byte that closes whatever the
// conversion had open (an ASCII byte other than CR), so that the piece
// after it starts afresh and can be converted at once, side by side with
// the one before; where a long stretch has no such byte, the piece after
// the cut goes on from the state the piece before it ends in, and waits
// for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversions/piece_conversion.h"

namespace uescape::cli {

using Encoding = TextEncoding;
using uescape::ConversionMode;
using uescape::PieceConverter;
using uescape::PieceResult;
using uescape::PieceState;

struct Cut {
  // Where the piece ends: 0 when the bytes so far allow no cut (too few).
  std::size_t at = 0;
  // The piece after the cut starts in this state, known without the
  // pieces before it; otherwise it goes on from where they end.
  std::optional<PieceState> nextStarts;
};

// Where to end a piece of `bytes`, the start of what is left of a text
// that goes on after them: at the last place in the final `searched`
// bytes after which the next piece starts afresh (converted, or with
// `decoding` decoded), or else as late as a cut may fall.
Cut ChooseCut(std::string_view bytes, Encoding encoding, std::size_t searched, bool decoding = false);

}  // namespace uescape::cli
