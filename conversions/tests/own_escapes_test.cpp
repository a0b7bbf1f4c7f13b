// Own escapes give what their rules, written out literally, give: for
// every code point and every code page 936 character, every ill-formed
// form, wherever it falls in a block and wherever a cut falls; and
// decoding them gives the text back.
#include "conversions/own_escapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "conversions/escape_decoding.h"
#include "simd/block_kernels.h"
#include "tests/support/byte_strings.h"
#include "tests/support/convert_in_the_room.h"
#include "tests/support/feed_in_pieces.h"
#include "tests/support/literal_own_escapes.h"
#include "tests/support/places_in_chinese_text.h"
#include "tests/support/text_before_a_guard_page.h"

namespace uescape {
namespace {

using testing::Hex;
using testing::OwnEscapesLiterally;
using testing::ToHex;
using testing::Utf8Of;

constexpr TextEncoding kUtf8 = TextEncoding::kUtf8;
constexpr TextEncoding kGbk = TextEncoding::kGbk;

ConvertedText Whole(std::string_view text, TextEncoding from) { return ConvertToOwnEscapesInOnePass(text, from); }

ConvertedText InPieces(std::string_view text, const std::vector<std::size_t>& cuts, TextEncoding from) {
  return testing::FeedInPieces<OwnEscapes>(text, cuts, [&](OwnEscapes::Carry carry) { return OwnEscapes(from, carry); });
}

// Stops a long loop at its first difference, with the text that made it.
#define EXPECT_AS_LITERALLY(text, from, converted)                                                     \
  do {                                                                                                \
    const ConvertedText expected = OwnEscapesLiterally(text, from);                               \
    const ConvertedText actual = (converted);                                                     \
    if (!(actual == expected)) {                                                                      \
      ADD_FAILURE() << "text " << ToHex(text) << (from == kGbk ? " (code page 936)" : " (UTF-8)")     \
                    << "\n  converted " << actual.bytes << " malformed at "                         \
                    << (actual.malformedAt ? std::to_string(*actual.malformedAt) : "-")               \
                    << "\n  expected  " << expected.bytes << " malformed at "                       \
                    << (expected.malformedAt ? std::to_string(*expected.malformedAt) : "-");          \
      return;                                                                                         \
    }                                                                                                 \
  } while (false)

// Worked out by hand.
TEST(OwnEscapes, WritesEachCharactersOwnEscapeAndAsciiAsItStands) {
  struct Case {
    TextEncoding from;
    std::string text;
    std::string escapes;
    std::optional<std::size_t> malformedAt = std::nullopt;
  };
  const Case cases[] = {
      {kUtf8, "key = Value 1\r\n\n\r", "key = Value 1\r\n\n\r"},
      {kUtf8, std::string("a\0\\b\x7F", 5), std::string("a\0\\b\x7F", 5)},
      {kUtf8, "\xE4\xB8\xAD\xE6\x96\x87", "\\u4E2D\\u6587"},                  // 中文
      {kUtf8, "\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},                          // 😀
      {kUtf8, "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "\\uD800\\uDC00\\uDBFF\\uDFFF"},
      {kUtf8, "\xEF\xBB\xBFx\xEF\xBB\xBF", "\\uFEFFx\\uFEFF"},                // U+FEFF kept
      {kUtf8, "\xC2\x80\xC3\xA9\xEF\xBF\xBF", "\\u0080\\u00E9\\uFFFF"},
      {kUtf8, "\\u4E2D", "\\u4E2D"},                                           // already escaped
      {kUtf8, "ab\xE4\xB8", "ab", 2},                                          // cut short by the end
      {kUtf8, "ab\xC0\xAF", "ab", 2},                                          // overlong
      {kUtf8, "\xED\xA0\x80", "", 0},                                          // a surrogate
      {kGbk, Hex("D6D0 CEC4 41 31 0D0A 5C"), "\\u4E2D\\u6587A1\r\n\\"},
      {kGbk, Hex("80 FF A1A1 8140 FE4F"), "\\u20AC\\uF8F5\\u3000\\u4E02\\uFA29"},
      {kGbk, Hex("41 81"), "A", 1},                                            // a lead byte at the end
      {kGbk, Hex("41 81 20 42"), "A", 1},                                      // a lead byte that pairs with nothing
      {kGbk, Hex("41 A1 7F"), "A", 1},
  };
  for (const Case& c : cases) {
    const ConvertedText converted = Whole(c.text, c.from);
    EXPECT_EQ(converted.bytes, c.escapes) << ToHex(c.text);
    EXPECT_EQ(converted.malformedAt, c.malformedAt) << ToHex(c.text);
    EXPECT_EQ(OwnEscapesLiterally(c.text, c.from), converted) << ToHex(c.text);
  }
}

// Every code point from U+0000 to U+10FFFF: alone, between ASCII
// neighbours, cut after its first byte, and over a whole block, which
// looks characters up a block at a time; the surrogates, which UTF-8
// cannot hold, are malformed.
TEST(OwnEscapes, EveryCodePointGivesItsOwnEscape) {
  for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
    const std::string character = Utf8Of(codePoint);
    EXPECT_AS_LITERALLY(character, kUtf8, Whole(character, kUtf8));
    const std::string between = "A" + character + "1";
    EXPECT_AS_LITERALLY(between, kUtf8, Whole(between, kUtf8));
    EXPECT_AS_LITERALLY(between, kUtf8, InPieces(between, {2}, kUtf8));
    std::string block = "A";
    while (block.size() < 70) block += character;
    EXPECT_AS_LITERALLY(block, kUtf8, Whole(block, kUtf8));
  }
}

// Every byte and every pair of bytes of code page 936, alone, between ASCII
// neighbours, and cut between its bytes.
TEST(OwnEscapes, EveryCodePage936CharacterGivesItsOwnEscape) {
  for (unsigned first = 0; first < 256; ++first) {
    const std::string byte(1, static_cast<char>(first));
    EXPECT_AS_LITERALLY(byte, kGbk, Whole(byte, kGbk));
    EXPECT_AS_LITERALLY("a" + byte, kGbk, Whole("a" + byte, kGbk));
    for (unsigned second = 0; second < 256; ++second) {
      const std::string pair = {static_cast<char>(first), static_cast<char>(second)};
      EXPECT_AS_LITERALLY(pair, kGbk, Whole(pair, kGbk));
      const std::string between = "A" + pair + "1";
      EXPECT_AS_LITERALLY(between, kGbk, Whole(between, kGbk));
      EXPECT_AS_LITERALLY(between, kGbk, InPieces(between, {2}, kGbk));
    }
  }
}

// Each ill-formed form of UTF-8, with text after it and at the end: every
// sequence of one and two bytes, every one of three that begins E0 to EF,
// and the four-byte ones over the second bytes that matter.
TEST(OwnEscapes, EveryIllFormedFormStopsWhereTheRulesStop) {
  auto check = [](const std::string& sequence) {
    const std::string text = "a" + sequence + "b";
    EXPECT_AS_LITERALLY(text, kUtf8, Whole(text, kUtf8));
    const std::string atEnd = "a" + sequence;
    EXPECT_AS_LITERALLY(atEnd, kUtf8, Whole(atEnd, kUtf8));
  };
  for (unsigned first = 0; first < 256; ++first) {
    check(std::string(1, static_cast<char>(first)));
    for (unsigned second = 0; second < 256; ++second) check({static_cast<char>(first), static_cast<char>(second)});
  }
  for (unsigned first = 0xE0; first <= 0xEF; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      for (unsigned third = 0; third < 256; ++third) {
        const std::string sequence = {static_cast<char>(first), static_cast<char>(second), static_cast<char>(third)};
        EXPECT_AS_LITERALLY(sequence, kUtf8, Whole(sequence, kUtf8));
      }
    }
  }
  const unsigned char later[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xE4, 0xFF};
  for (unsigned first = 0xF0; first <= 0xFF; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      for (unsigned char third : later) {
        for (unsigned char fourth : later) {
          check({static_cast<char>(first), static_cast<char>(second), static_cast<char>(third),
                 static_cast<char>(fourth)});
        }
      }
    }
  }
}

// Each kind of form at every place of a 64-byte block of ASCII, which is
// copied a block at a time, with a block's worth of text after it or none,
// and the text cut right before it and inside it; the text's last block is
// taken whole only where it has the two bytes after it that a block's
// last character may need.
TEST(OwnEscapes, EveryFormIsReadTheSameWhereverItFallsInABlock) {
  struct Form {
    TextEncoding from;
    std::string bytes;
  };
  std::vector<Form> forms;
  for (const char* utf8 : {"\x80", "\xBF", "\xC0\xAF", "\xC1\xBF", "\xC3\xA9", "\xC3", "\xE0\x80\xAF", "\xE0\x9F\xBF",
                           "\xE0\xA0\x80", "\xED\xA0\x80", "\xED\x9F\xBF", "\xE4\xB8\xAD", "\xE4\xB8", "\xE4\x41",
                           "\xEF\xBB\xBF", "\xF0\x80\x80\xAF", "\xF0\x8F\xBF\xBF", "\xF0\x9F\x98\x80", "\xF0\x9F\x98",
                           "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\x7F", "\\u"}) {
    forms.push_back({kUtf8, utf8});
  }
  for (const char* gbk : {"80", "FF", "D6D0", "8140", "FEFE", "81", "8120", "A17F", "817F", "5C"}) {
    forms.push_back({kGbk, Hex(gbk)});
  }
  for (const Form& form : forms) {
    // After it: nothing, ASCII, or characters that are not.
    const std::string others = form.from == kUtf8 ? Utf8Of(0x4E2D) : Hex("D6D0");
    std::string notAscii;
    while (notAscii.size() < 70) notAscii += others;
    for (const std::string& tail : {std::string(), std::string(70, 'z'), notAscii}) {
      for (std::size_t place = 0; place < 66; ++place) {
        std::string text(place, 'x');
        text += form.bytes;
        text += tail;
        // Right before a page that may not be read: nothing past the
        // text's end is read.
        const testing::TextBeforeAGuardPage guarded(text);
        EXPECT_AS_LITERALLY(text, form.from, Whole(guarded.view(), form.from));
        EXPECT_AS_LITERALLY(text, form.from, InPieces(guarded.view(), {place}, form.from));
        EXPECT_AS_LITERALLY(text, form.from, InPieces(text, {place + 1}, form.from));
      }
    }
  }
}

// After text that is not ASCII alone, blocks after the first of a run are
// 64 bytes apart, and a character may run past one into the next: each
// UTF-8 form at every place of a run's first three blocks, whole or cut
// short, with well-formed text around it.
TEST(OwnEscapes, EveryFormIsReadTheSameWhereverItFallsInARunOfBlocks) {
  for (const char* form : {"\x80", "\xBF", "\xC0\xAF", "\xC3\xA9", "\xC3", "\xE0\x80\xAF", "\xE0\xA0\x80",
                           "\xED\xA0\x80", "\xED\x9F\xBF", "\xE4\xB8", "\xE4\x41", "\xE4\xB8\xAD\xAD",
                           "\xF0\x80\x80\xAF", "\xF0\x9F\x98\x80", "\xF0\x9F\x98", "\xF3\xA0\x81\xA7",
                           "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF"}) {
    testing::ForEachPlaceInChineseText(form, [](const std::string& text, std::size_t at) {
      const testing::TextBeforeAGuardPage guarded(text);
      EXPECT_AS_LITERALLY(text, kUtf8, Whole(guarded.view(), kUtf8));
      EXPECT_AS_LITERALLY(text, kUtf8, InPieces(text, {at + 1}, kUtf8));
    });
  }
}

// A text of every kind of character cut at every place, and at every two.
TEST(OwnEscapes, EveryCutGivesTheWholeTextsEscapes) {
  const std::string utf8 = std::string("a\xE4\xB8\xAD\r\n\xF0\x9F\x98\x80\xC3\xA9\\u\0", 15) + "\xEF\xBB\xBF" "z";
  const std::string gbk = Hex("61 D6D0 0D0A 80 FF 8140 5C 75 00 7A");
  for (const auto& [text, from] : {std::pair{utf8, kUtf8}, std::pair{gbk, kGbk}}) {
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      for (std::size_t second = cut; second <= text.size(); ++second) {
        EXPECT_AS_LITERALLY(text, from, InPieces(text, {cut, second}, from));
      }
    }
  }
  // What each cut leaves open, by hand: three bytes of four, a lead byte.
  OwnEscapes first(kUtf8);
  std::string out(OwnEscapes::OutputRoom(8), '\0');
  EXPECT_FALSE(first.Convert("a\xF0\x9F\x98", out.data()).malformedAt);
  EXPECT_EQ(first.carry().partialLength, 3);
  OwnEscapes gbkFirst(kGbk);
  EXPECT_FALSE(gbkFirst.Convert(Hex("61 D6"), out.data()).malformedAt);
  EXPECT_EQ(gbkFirst.carry().partialLength, 1);
}

// A conversion writes nothing past the room it asks for, however much of
// it the escapes take: the room ends right before a page that may not be
// written. Texts whose escapes take the most room (a two-byte UTF-8
// character's six bytes, code page 936's 80 made six), the least (ASCII)
// and a mix, of every length around the sizes of the blocks and runs.
TEST(OwnEscapes, NothingIsWrittenPastTheRoomAskedFor) {
  struct Case {
    TextEncoding from;
    std::string unit;
  };
  const Case cases[] = {{kUtf8, "\xC3\xA9"}, {kUtf8, "\xE4\xB8\xAD"}, {kUtf8, "a"},
                        {kUtf8, "a\xC3\xA9\xE4\xB8\xAD" "b"}, {kUtf8, "\xF0\x9F\x98\x80"},
                        {kGbk, Hex("80")}, {kGbk, Hex("D6D0 61")}};
  for (const Case& c : cases) {
    for (const std::size_t units : {1, 20, 33, 40, 64, 65, 130, 600, 3000}) {
      std::string text;
      for (std::size_t i = 0; i < units; ++i) text += c.unit;
      OwnEscapes conversion(c.from);
      const ConvertedText converted = testing::ConvertInTheRoomAskedFor(conversion, text);
      ASSERT_FALSE(converted.malformedAt);
      EXPECT_EQ(converted.bytes, Whole(text, c.from).bytes) << units << " of " << testing::ToHex(c.unit);
    }
  }
}

// Where the target has a kernel that writes own escapes of many code
// points at once, it writes nothing past what it says: 64 bytes from the
// start of any eight's escapes but the last eight's, whose escapes alone
// are written. The room ends there, before a page that may not be written.
TEST(OwnEscapes, TheEscapesKernelWritesOnlyWhereItSays) {
  const auto kernel = simd::Kernels().ownEscapesOfCodePoints;
  if (kernel == nullptr) GTEST_SKIP() << "the target in use writes own escapes one at a time";
  using CodePoints = std::vector<std::uint16_t>;
  for (const CodePoints& pattern : {CodePoints{'a'}, CodePoints{0x4E2D}, CodePoints{'a', 0x4E2D, 0x7F, 0x80}}) {
    for (std::size_t count = 1; count <= 24; ++count) {
      // The kernel reads up to seven places past the code points.
      std::vector<std::uint16_t> codePoints(count + 7);
      std::string expected;
      std::size_t room = 0;
      for (std::size_t i = 0; i < count; ++i) {
        codePoints[i] = pattern[i % pattern.size()];
        if (i % 8 == 0 && count - i > 8) room = std::max(room, expected.size() + 64);
        testing::PutLiterally(codePoints[i], expected);
      }
      room = std::max(room, expected.size());
      const testing::TextBeforeAGuardPage guarded(std::string(room, '\0'));
      char* const out = const_cast<char*>(guarded.view().data());
      char* const end = kernel(codePoints.data(), count, out);
      EXPECT_EQ(std::string(out, end), expected) << count << " code points";
    }
  }
}

// A malformed byte carried in from before the piece is reported before it.
TEST(OwnEscapes, AByteCarriedInIsCountedBeforeThePiece) {
  std::string out(OwnEscapes::OutputRoom(8), '\0');
  OwnEscapes first(kUtf8);
  EXPECT_FALSE(first.Convert("ab\xE4\xB8", out.data()).malformedAt);
  OwnEscapes second(kUtf8, first.carry());
  EXPECT_EQ(second.Convert("Z", out.data()).malformedAt, -2);
  OwnEscapes third(kUtf8, first.carry());
  EXPECT_EQ(third.Finish(out.data()).malformedAt, -2);
  OwnEscapes gbk(kGbk);
  EXPECT_FALSE(gbk.Convert(Hex("61 81"), out.data()).malformedAt);
  EXPECT_EQ(OwnEscapes(kGbk, gbk.carry()).Convert(Hex("20"), out.data()).malformedAt, -1);
  EXPECT_EQ(gbk.Finish(out.data()).malformedAt, 1);
}


// Decoding gives the text back, in both encodings, and own escapes of own
// escapes are the same text: long random texts of every kind of
// character, with backslashes, but no "\u" and four hexadecimal digits of
// their own.
TEST(OwnEscapes, DecodingGivesTheTextBackAndEscapingAgainChangesNothing) {
  std::mt19937 random(2026);
  const std::vector<std::string> utf8Kinds = {
      "a", "Z", "7", " ", "=", "\r", "\n", "\\", "\\u", "\\u12", std::string(1, '\0'), "\xE4\xB8\xAD",
      "\xEF\xBC\x8C", "\xC3\xA9", "\xE2\x82\xAC", "\xEF\xA3\xB5", "\xEF\xBB\xBF", "\xF0\x9F\x98\x80",
      "\xED\x9F\xBF", "\xEE\x80\x80", "\xF4\x8F\xBF\xBF"};
  const std::vector<std::string> gbkKinds = {"a", "Z", "7", "\r\n", "\\", "\\u", Hex("D6D0"), Hex("80"),
                                             Hex("FF"), Hex("8140"), Hex("A1A1"), Hex("AAA1"), Hex("FE50")};
  for (int round = 0; round < 2000; ++round) {
    const bool gbk = round % 2 == 1;
    const std::vector<std::string>& kinds = gbk ? gbkKinds : utf8Kinds;
    const TextEncoding from = gbk ? kGbk : kUtf8;
    std::string text;
    for (std::size_t i = random() % 200; i > 0; --i) text += kinds[random() % kinds.size()];
    if (testing::HoldsAnEscapeOfItsOwn(text)) continue;  // which decodes too: the one exception
    const ConvertedText escapes = ConvertToOwnEscapesInOnePass(text, from);
    ASSERT_FALSE(escapes.malformedAt) << ToHex(text);
    const ConvertedText decoded = DecodeEscapesInOnePass(escapes.bytes, kUtf8, from);
    ASSERT_EQ(decoded.bytes, text);
    const ConvertedText again = ConvertToOwnEscapesInOnePass(escapes.bytes, kUtf8);
    ASSERT_EQ(again.bytes, escapes.bytes);
  }
}

}  // namespace
}  // namespace uescape
