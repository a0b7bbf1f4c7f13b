// The one-pass conversion gives what a click appends, however the text is
// cut into pieces.
#include "engine/streaming_conversion.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/convert_text.h"
#include "engine/escape_lookup.h"
#include "tests/literal_model/literal_model.h"
#include "tests/support/byte_strings.h"
#include "tests/support/memory_text_box.h"
#include "tests/support/plain_text_box.h"

namespace uescape {
namespace {

using testing::Hex;
using testing::ToHex;

// What a click on `text` appends to an empty output box.
std::string ByClick(const std::string& text) {
  testing::PlainTextBox input(text), output;
  ConvertText(input, output);
  return std::string(View(output.text()));
}

// `text` converted in pieces that end at `cuts` (ascending), each piece by
// a conversion of its own that takes over the last one's carry, as the
// filter's threads do.
std::string InPieces(const std::string& text, const std::vector<std::size_t>& cuts) {
  std::string escapes(StreamingOutputRoom(text.size()) + cuts.size() * StreamingOutputRoom(0), '\0');
  char* out = escapes.data();
  StreamingConversion::Carry carry;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    StreamingConversion piece(carry);
    char* const before = out;
    out = piece.Convert(std::string_view(text).substr(from, cut - from), out);
    EXPECT_LE(static_cast<std::size_t>(out - before), StreamingOutputRoom(cut - from));
    carry = piece.carry();
    from = cut;
  }
  StreamingConversion last(carry);
  out = last.Convert(std::string_view(text).substr(from), out);
  out = last.Finish(out);
  escapes.resize(static_cast<std::size_t>(out - escapes.data()));
  return escapes;
}

// Every way of cutting `text` once, and cutting it before every byte.
void ExpectSameWhereverCut(const std::string& text, const std::string& expected) {
  ASSERT_EQ(ToHex(ConvertInOnePass(text)), ToHex(expected)) << ToHex(text) << " whole";
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    ASSERT_EQ(ToHex(InPieces(text, {cut})), ToHex(expected)) << ToHex(text) << " cut at " << cut;
  }
  std::vector<std::size_t> everyByte;
  for (std::size_t cut = 1; cut < text.size(); ++cut) everyByte.push_back(cut);
  ASSERT_EQ(ToHex(InPieces(text, everyByte)), ToHex(expected)) << ToHex(text) << " byte by byte";
}

// What a cut can leave open, each closed by the byte after it or by the
// end of the text.
TEST(StreamingConversion, ClosesWhatACutLeavesOpen) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      // A lead byte waiting for its second byte.
      {Hex("D6 D0 CE C4"), "\\u4E2D\\u6587"},                      // 中文
      // A lead byte that ends the text is dropped.
      {Hex("61 62 B0"), "\\u00E2\\u0062"},
      {Hex("B0"), ""},
      // A CR waiting for an LF: CR LF, a CR on its own, a CR at the end.
      {"a\r\nb", "\\u00E2\\uFFFF\\u0062"},
      {"x\ry", "\\u0078\\uFFFF\\u00FD"},
      {"\r", "\\uFFFF"},
      {"\n", ""},
      {"\r\r\n", "\\uFFFF\\uFFFF"},
      // A CR that waits while a lead byte is held, and both end the text.
      {Hex("0D B0"), "\\uFFFF"},
      {Hex("0D D6 D0"), "\\uFFFF\\u4E2D"},
      // Capitals and digits, at the start of a piece or not.
      {"Hello", "\\u0068\\u00F0\\u006C\\u006C\\u00BA"},
      {"0123456789", "\\u96F6\\u4E00\\u4E8C\\u4E09\\u56DB\\u4E94\\u516D\\u4E03\\u516B\\u4E5D"},
      {"\r1", "\\uFFFF\\u4E00"},
      // The euro sign stands alone; what follows it is normalised; at the
      // end it stays.
      {Hex("80 41"), "\\u20AC\\u00E2"},
      {Hex("80 35"), "\\u20AC\\u4E94"},
      {Hex("78 80"), "\\u0078\\u20AC"},
      // The second byte of a pair stays as it is, a capital or a digit too.
      {Hex("81 41 41"), ByClick(Hex("81 41")) + "\\u00E2"},
      // NUL is a one-byte character that yields nothing; nothing after it
      // is lost.
      {std::string("a\0b", 3), "\\u00E2\\u0062"},
      {std::string("\0" "1\0", 3), "\\u4E00"},
      {std::string("\r\0", 2), "\\uFFFF"},
      {Hex("DB 00 61"), "\\u00E2"},  // the second byte of a pair, which yields nothing
  };
  for (const auto& [text, expected] : cases) ExpectSameWhereverCut(text, expected);
}

// Where a pair, a CR LF, a capital or a digit meets the end of a 64-byte
// block, and where a cut falls next to it.
TEST(StreamingConversion, UnitsThatMeetTheEndOfABlock) {
  const std::vector<std::string> ends = {Hex("D6 D0"), "\r\n", "\r", "A", "7", Hex("80"), Hex("80 41"),
                                         Hex("B0"), Hex("81 0D 0A")};
  for (std::size_t before = 60; before <= 66; ++before) {
    for (const std::string& end : ends) {
      for (const std::string& after : {std::string(), std::string("Z"), std::string(70, 'q')}) {
        const std::string text = std::string(before, 'b') + end + after;
        ExpectSameWhereverCut(text, ByClick(text));
      }
    }
  }
}

// Every text of one and two bytes, whole and cut between its bytes,
// against the literal procedure with the lookup that the every-unit test
// holds to the literal one.
TEST(StreamingConversion, EveryTextOfOneOrTwoBytesMatchesTheLiteralProcedure) {
  const literal::UnitLookup lookup = [](const literal::Text& unit, literal::WalkRule) {
    return literal::Text(EscapeOfUnit(unit));
  };
  for (int first = 1; first <= 0xFF; ++first) {
    for (int second = 0; second <= 0xFF; ++second) {
      std::string text(1, static_cast<char>(first));
      if (second != 0) text.push_back(static_cast<char>(second));
      testing::PlainTextBox input(text), output;
      literal::ConvertText(input, output, literal::kEuroStandsAlone, lookup);
      const std::string expected(View(output.text()));
      ASSERT_EQ(ToHex(ConvertInOnePass(text)), ToHex(expected)) << ToHex(text);
      ASSERT_EQ(ToHex(InPieces(text, {1})), ToHex(expected)) << ToHex(text);
    }
  }
}

TEST(StreamingConversion, MatchesAClickOnRandomTextsCutAnywhere) {
  const std::vector<std::string> pieces = {
      "a", "Z", "0", "7", "9", " ", "\r", "\n", "\r\n", "u", "\\", "*", "?",
      Hex("80"), Hex("81"), Hex("D6D0"), Hex("A3AC"), Hex("A1E3"), Hex("97DA"), Hex("B0"),
      Hex("F6 9A"), Hex("81 41"), Hex("81 31"), Hex("A9 61"), Hex("FF"), Hex("FE 0D")};
  std::mt19937 random(20);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    for (int n = static_cast<int>(random() % 120); n > 0; --n) text += pieces[random() % pieces.size()];
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < text.size(); at += 1 + random() % 90) cuts.push_back(at);
    ASSERT_EQ(ToHex(InPieces(text, cuts)), ToHex(ByClick(text))) << ToHex(text);
  }
}

// The room the filter sets aside is enough for the texts that yield the
// most: an escape for every byte.
TEST(StreamingConversion, StaysWithinTheRoomItAsksFor) {
  for (const std::string& text : {std::string(1000, '7'), std::string(1000, 'A'), std::string(999, '\r') + "a"}) {
    const std::string escapes = ConvertInOnePass(text);
    EXPECT_EQ(escapes.size(), text.size() * kEscapeLength) << text.substr(0, 1);
    EXPECT_LE(escapes.size() + sizeof(EscapeEntry), StreamingOutputRoom(text.size()));
  }
}

}  // namespace
}  // namespace uescape
