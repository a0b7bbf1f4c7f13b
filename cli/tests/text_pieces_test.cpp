// Cutting texts into pieces and converting them piece by piece gives what
// the whole text gives, wherever the pieces end and whichever of them
// start afresh.
#include "cli/text_pieces.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cp936/cp936_codec.h"
#include "engine/streaming_conversion.h"
#include "tests/support/byte_strings.h"

namespace uescape::cli {
namespace {

using testing::Hex;
using testing::ToHex;

// What a conversion in pieces gave: every piece's escapes joined and, where a piece reported a
// malformed byte, its offset in the whole text, after which no more pieces are converted.
struct Converted {
  std::string escapes;
  std::optional<std::size_t> malformedAt;  // from the text's start
};

// The text read in `readBytes` at a time, cut as the filter's reader cuts
// it, every piece converted by a converter of its own from the state it
// starts in: its own where the cut says so, otherwise the last piece's end.
Converted InPieces(const std::string& text, Encoding encoding, bool lines, std::size_t readBytes,
                   std::size_t searched, std::optional<Encoding> decodeTo = std::nullopt) {
  // nextStart begins fresh, so the first piece starts afresh; later it is each cut's nextStarts.
  // carried is the state the last piece ended in; pending holds bytes read past the last cut;
  // offset counts the bytes converted before the current piece.
  Converted converted;
  PieceState carried;
  std::optional<PieceState> nextStart = PieceState{};
  std::string pending;
  std::size_t read = 0, offset = 0;
  for (;;) {
    // Once every byte is read, all that is pending becomes the last piece, even when empty, so an
    // empty text still gets one piece with endsText set.
    const bool endsText = read == text.size();
    Cut cut;
    if (!endsText) {
      pending += text.substr(read, readBytes);
      read = std::min(text.size(), read + readBytes);
      cut = ChooseCut(pending, encoding, searched, decodeTo.has_value());
      // A cut at 0 means the pending bytes allow none yet, as with E4 B8 alone in UTF-8, so more
      // are read first.
      if (cut.at == 0) continue;
    }
    const std::string piece = endsText ? pending : pending.substr(0, cut.at);
    // Where the cut promised a fresh start, the state the piece before really ended in must agree
    // with it; lineOpen is compared only when lines is set.
    if (nextStart) {
      EXPECT_EQ(carried.open, nextStart->open) << "a piece said to start afresh does not";
      if (lines) {
        EXPECT_EQ(carried.lineOpen, nextStart->lineOpen);
      }
    }
    // A converter of its own for each piece, as for pieces converted side by side, so only the
    // start state passes between pieces.
    const PieceConverter converter(decodeTo ? ConversionMode::Decoding(encoding, *decodeTo)
                                            : ConversionMode::WindowEscapes(encoding, lines));
    std::string out(converter.OutputRoom(piece.size()), '\0');
    const PieceResult result =
        converter.Convert(piece, nextStart ? *nextStart : carried, endsText, out.data());
    converted.escapes.append(out.data(), static_cast<std::size_t>(result.end - out.data()));
    if (result.malformedAt) {
      // The piece counts from its own start; adding the bytes before it gives the text's offset,
      // e.g. a piece at offset 2 whose first byte is bad gives 2.
      converted.malformedAt = static_cast<std::size_t>(static_cast<std::int64_t>(offset) + *result.malformedAt);
      return converted;
    }
    if (endsText) return converted;
    carried = result.state;
    nextStart = cut.nextStarts;
    offset += piece.size();
    pending.erase(0, cut.at);
  }
}

std::string Whole(const std::string& cp936) { return ConvertInOnePass(cp936); }

// The --lines reference: each line converted alone, without its LF or CR LF, then one LF, so
// "a\r\nb" gives the escapes of "a", LF, those of "b", LF; a text ending in LF gets no extra line.
std::string Lines(const std::string& cp936) {
  std::string escapes;
  std::size_t at = 0;
  while (at < cp936.size()) {
    std::size_t end = cp936.find('\n', at);
    const std::size_t next = end == std::string::npos ? cp936.size() : end + 1;
    if (end == std::string::npos) end = cp936.size();
    else if (end > at && cp936[end - 1] == '\r') --end;
    escapes += ConvertInOnePass(cp936.substr(at, end - at)) + "\n";
    at = next;
  }
  return escapes;
}

// Drops a leading byte-order mark before EncodeBoxText; the UTF-8 tests convert the result in one
// pass as what the pieces must give.
std::string AsBoxHoldsIt(const std::string& utf8) {
  const Text text = EncodeBoxText(utf8.substr(utf8.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0));
  return std::string(text.data(), text.size());
}

std::string RandomText(std::mt19937& random, const std::vector<std::string>& pieces, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
  return text;
}

// Lone lead bytes, 0x80, a lead byte before CR and a long run of pairs give cuts both afresh and
// carried over; with reads of 1 byte a GBK piece ends after every byte.
TEST(TextPieces, GbkTextsGiveTheSameEscapesWhereverTheyAreCut) {
  const std::vector<std::string> pieces = {"a", "Z", "7", " ", "\r", "\n", "\r\n", Hex("80"), Hex("D6D0"),
                                           Hex("B0"), Hex("81 41"), Hex("FE 0D"), std::string(1, '\0'),
                                           Hex("D6D0 D6D0 D6D0 D6D0 CEC4")};
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const std::string text = RandomText(random, pieces, random() % 200);
    for (const std::size_t readBytes : {1u, 2u, 5u, 64u, 1000u}) {
      // A searched of 0 still looks at the last byte, since lowest is then the size; 16 << 10 is
      // as far as the reader searches.
      for (const std::size_t searched : {0u, 3u, 16u << 10}) {
        ASSERT_EQ(ToHex(InPieces(text, Encoding::kGbk, false, readBytes, searched).escapes), ToHex(Whole(text)))
            << ToHex(text) << " read " << readBytes << " searched " << searched;
        ASSERT_EQ(InPieces(text, Encoding::kGbk, true, readBytes, searched).escapes, Lines(text))
            << ToHex(text) << " read " << readBytes << " searched " << searched;
      }
    }
  }
}

TEST(TextPieces, Utf8TextsGiveWhatTheBoxWouldHoldWhereverTheyAreCut) {
  const std::vector<std::string> pieces = {"a", "Z", "7", " ", "\r", "\n", "\r\n", "中", "€", "😀", "，",
                                           "\xEF\xBB\xBF", std::string(1, '\0'), "é", "\u200B", "一"};
  std::mt19937 random(8);
  for (int round = 0; round < 300; ++round) {
    const std::string text = RandomText(random, pieces, random() % 120);
    const std::string cp936 = AsBoxHoldsIt(text);
    for (const std::size_t readBytes : {1u, 3u, 7u, 1000u}) {
      for (const std::size_t searched : {0u, 16u << 10}) {
        const Converted converted = InPieces(text, Encoding::kUtf8, false, readBytes, searched);
        // These texts are all valid UTF-8, so no piece may report a malformed byte.
        ASSERT_FALSE(converted.malformedAt) << ToHex(text);
        ASSERT_EQ(ToHex(converted.escapes), ToHex(Whole(cp936))) << ToHex(text) << " read " << readBytes;
        ASSERT_EQ(InPieces(text, Encoding::kUtf8, true, readBytes, searched).escapes, Lines(cp936))
            << ToHex(text) << " read " << readBytes;
      }
    }
  }
}

// Escapes back to text: a cut said to start afresh leaves nothing of an
// escape open, and any cut gives what the whole text gives.
TEST(TextPieces, DecodingGivesTheSameTextWhereverItIsCut) {
  // Escapes also come split into backslash, u and hex digits, and surrogate halves apart, so
  // escapes form across pieces and a cut must wait until each is decided.
  const std::vector<std::string> pieces = {"\\u4E2D", "\\u00e2", "\\uD83D", "\\uDE00", "\\", "u", "4", "a", "\r\n",
                                           "中", "😀", "\\uFFFF", Hex("D6D0"), Hex("81"), Hex("80")};
  std::mt19937 random(27);
  for (int round = 0; round < 300; ++round) {
    const std::string text = RandomText(random, pieces, random() % 150);
    for (Encoding from : {Encoding::kUtf8, Encoding::kGbk}) {
      for (Encoding to : {Encoding::kUtf8, Encoding::kGbk}) {
        const ConvertedText whole = DecodeEscapesInOnePass(text, from, to);
        for (const std::size_t readBytes : {1u, 5u, 13u, 1000u}) {
          for (const std::size_t searched : {0u, 16u << 10}) {
            const Converted converted = InPieces(text, from, false, readBytes, searched, to);
            ASSERT_EQ(ToHex(converted.escapes), ToHex(whole.bytes)) << ToHex(text) << " read " << readBytes;
            // Pieces must report the same first malformed offset as the whole text, or none alike.
            ASSERT_EQ(converted.malformedAt, whole.malformedAt) << ToHex(text);
          }
        }
      }
    }
  }
}

// Each text with the offset of its first bad byte: a stray FF, a character cut off at the end, an
// encoded surrogate, an overlong NUL, a code point past U+10FFFF after the three bytes of 中, and
// FF after a byte-order mark and a.
TEST(TextPieces, MalformedUtf8StopsTheTextAtItsFirstBadByte) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"ab\xFF" "cd", 2}, {"a\xE4\xB8", 1}, {"\xED\xA0\x80", 0}, {"\xC0\x80", 0}, {"x\x80", 1},
      {"中\xF4\x90\x80\x80", 3}, {"\xEF\xBB\xBF" "a\xFF", 4}};
  for (const auto& [text, offset] : cases) {
    for (const std::size_t readBytes : {1u, 2u, 100u}) {
      const Converted converted = InPieces(text, Encoding::kUtf8, false, readBytes, 16 << 10);
      ASSERT_EQ(converted.malformedAt, offset) << ToHex(text) << " read " << readBytes;
      EXPECT_EQ(converted.escapes, Whole(AsBoxHoldsIt(text.substr(0, offset)))) << ToHex(text);
    }
  }
  // A text's first piece that holds its byte-order mark and a bad byte:
  // the offset counts the mark.
  const PieceConverter converter(ConversionMode::WindowEscapes(Encoding::kUtf8));
  std::string out(converter.OutputRoom(5), '\0');
  // The whole text as one piece started fresh: the offset still counts the three bytes of the
  // mark.
  EXPECT_EQ(converter.Convert("\xEF\xBB\xBF" "a\xFF", {}, true, out.data()).malformedAt, 4);
}

TEST(TextPieces, CutsFallAfterABytesThatClosesEverythingOrAsLateAsAllowed) {
  struct Case {
    std::string bytes;
    Encoding encoding;
    std::size_t at;
    bool afresh;
  };
  const std::vector<Case> cases = {
      {"ab", Encoding::kGbk, 2, true},
      {Hex("61 D6 D0"), Encoding::kGbk, 1, true},          // searched back over the pair to the a
      {Hex("61 80 D6"), Encoding::kGbk, 2, true},          // 0x80 stands alone
      {Hex("61 0D"), Encoding::kGbk, 1, true},             // never right after a CR
      {Hex("D6 D0 0D 0D"), Encoding::kGbk, 4, false},      // after a CR: the conversion holds it
      {Hex("D6 D0 D6"), Encoding::kGbk, 3, false},
      {Hex("0D"), Encoding::kGbk, 1, false},
      {Hex("D6 D0 D6 D0"), Encoding::kGbk, 4, false},
      {"\xE4\xB8\xAD" "a", Encoding::kUtf8, 4, true},
      {"a" "\xE4\xB8\xAD", Encoding::kUtf8, 4, false},     // the a lies further back than searched
      {"\xE4\xB8\xAD" "\r", Encoding::kUtf8, 4, false},
      {"\xE4\xB8\xAD\xE4\xB8", Encoding::kUtf8, 3, false}, // never inside a character
      {"\xE4\xB8", Encoding::kUtf8, 0, false},
  };
  for (const Case& c : cases) {
    // Only the last two bytes are searched for a fresh start; E4 B8 alone finds none there, the
    // end allows no cut since E4 begins three bytes, and 1 falls before a continuation byte, so
    // the cut is 0.
    const Cut cut = ChooseCut(c.bytes, c.encoding, 2);
    EXPECT_EQ(cut.at, c.at) << ToHex(c.bytes);
    EXPECT_EQ(cut.nextStarts.has_value(), c.afresh) << ToHex(c.bytes);
  }
}

}  // namespace
}  // namespace uescape::cli
