// Reads the inputs one after another into pieces: each input is a text of
// its own, cut where text_pieces.h allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/byte_files.h"
#include "cli/text_pieces.h"

namespace uescape::cli {

// One piece of a text, with room for its escapes; pieces are kept and
// filled again, so their memory is allocated once.
struct Piece {
  std::unique_ptr<char[]> input;
  std::size_t size = 0;
  std::unique_ptr<char[]> escapes;
  std::size_t escapesRoom = 0;
  std::size_t escapesLength = 0;
  bool converted = false;

  std::size_t inputIndex = 0;  // which input (file) it belongs to
  std::uint64_t offset = 0;     // of its first byte in that input
  bool startsText = false;
  bool endsText = false;
  std::optional<PieceState> start;  // none: goes on from the piece before
  std::string readError;            // the input could not be opened or read

  PieceState end;  // once converted
  std::optional<std::int64_t> malformedAt;
};

class TextReader {
 public:
  // `names`: "-" is standard input. `cleanCuts`: look for cuts after which
  // a piece starts afresh, for pieces converted side by side.
  // `decoding`: cuts where escapes are decided, for their decoding.
  TextReader(std::vector<std::string> names, Encoding encoding, std::size_t pieceBytes, bool cleanCuts,
             bool decoding = false);

  std::size_t pieceBytes() const { return pieceBytes_; }

  // Fills `piece` with the next piece of the inputs; false when all have
  // been read. A piece that says an input could not be opened or read
  // ends that input's text.
  bool Next(Piece& piece);

 private:
  bool OpenNext(Piece& piece);

  std::vector<std::string> names_;
  Encoding encoding_;
  bool decoding_;
  std::size_t pieceBytes_;
  std::size_t searched_;
  std::size_t next_ = 0;  // the next input to open
  std::optional<InputFile> file_;
  std::uint64_t offset_ = 0;
  std::optional<PieceState> nextStart_;
  std::string left_;  // read past the last cut
};

}  // namespace uescape::cli
