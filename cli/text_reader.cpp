#include "cli/text_reader.h"

#include "cli/out_of_memory.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace uescape::cli {
namespace {

// How far back from a piece's end a cut after which the next piece starts
// afresh is looked for; in text with line breaks or Latin letters in it
// one is always near.
constexpr std::size_t kSearchedForCleanCut = 16 << 10;

}  // namespace

TextReader::TextReader(std::vector<std::string> names, Encoding encoding, std::size_t pieceBytes,
                       bool cleanCuts, bool decoding)
    : names_(std::move(names)), encoding_(encoding), decoding_(decoding), pieceBytes_(pieceBytes),
      searched_(cleanCuts ? kSearchedForCleanCut : 0) {
  if (names_.empty()) names_.push_back("-");
}

bool TextReader::OpenNext(Piece& piece) {
  const std::string& name = names_[next_];
  NameInputForMemoryMessage(name);
  piece.inputIndex = next_++;
  offset_ = 0;
  nextStart_ = PieceState{};
  left_.clear();
  if (name == "-") {
    file_.emplace();
    return true;
  }
  std::string error;
  file_ = InputFile::Open(name, error);
  if (!file_) piece.readError = error;
  return file_.has_value();
}

bool TextReader::Next(Piece& piece) {
  piece.size = 0;
  piece.converted = false;
  piece.readError.clear();
  piece.malformedAt.reset();
  piece.startsText = false;
  piece.endsText = false;
  if (!file_) {
    if (next_ == names_.size()) return false;
    piece.startsText = true;
    if (!OpenNext(piece)) {
      piece.endsText = true;
      return true;
    }
  }
  if (!piece.input) piece.input = std::make_unique<char[]>(pieceBytes_);
  piece.inputIndex = next_ - 1;
  piece.offset = offset_;
  piece.start = nextStart_;
  std::memcpy(piece.input.get(), left_.data(), left_.size());
  piece.size = left_.size();
  left_.clear();

  for (;;) {
    const std::ptrdiff_t count = file_->Read(piece.input.get() + piece.size, pieceBytes_ - piece.size);
    if (count <= 0) {
      if (count < 0) piece.readError = ErrorText(errno);
      piece.endsText = true;
      file_.reset();
      break;
    }
    piece.size += static_cast<std::size_t>(count);
    // A piece goes as soon as a read has brought a place to cut at, so
    // that what comes down a pipe slowly is written as it comes.
    Cut cut = ChooseCut(std::string_view(piece.input.get(), piece.size), encoding_, searched_, decoding_);
    if (cut.at == 0) {
      if (piece.size < pieceBytes_) continue;
      cut = {piece.size, std::nullopt};  // malformed whatever comes: the conversion says where
    }
    left_.assign(piece.input.get() + cut.at, piece.size - cut.at);
    piece.size = cut.at;
    nextStart_ = cut.nextStarts;
    break;
  }
  offset_ += piece.size;
  return true;
}

}  // namespace uescape::cli
