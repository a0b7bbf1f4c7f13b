// UTF-8 straight to escapes gives what the codec's code page 936 text
// gives through the one-pass conversion: for every code point, every
// ill-formed form, wherever a cut falls and whatever it leaves open.
#include "conversions/window_escapes_from_utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/byte_strings.h"
#include "tests/support/feed_in_pieces.h"
#include "tests/support/places_in_chinese_text.h"
#include "tests/support/text_before_a_guard_page.h"
#include "tests/support/utf8_through_code_page_936.h"

namespace uescape {
namespace {

using testing::ConvertThroughCodePage936;
using testing::ToHex;
using testing::Utf8Of;

LineBreaks ModeOf(bool lines) { return lines ? LineBreaks::kEndLines : LineBreaks::kEscaped; }

ConvertedText InPieces(std::string_view text, const std::vector<std::size_t>& cuts, bool lines) {
  return testing::FeedInPieces<WindowEscapesFromUtf8>(text, cuts, [&](WindowEscapesFromUtf8::Carry carry) {
    return WindowEscapesFromUtf8(ModeOf(lines), carry);
  });
}

ConvertedText Whole(std::string_view text, bool lines) { return ConvertUtf8InOnePass(text, ModeOf(lines)); }

// Stops a long loop at its first difference, with the text that made it.
#define EXPECT_AS_THROUGH_CODE_PAGE_936(text, converted, lines)                                         \
  do {                                                                                                \
    const ConvertedText expected = ConvertThroughCodePage936(text, lines);                     \
    if (!(converted == expected)) {                                                                   \
      ADD_FAILURE() << "text " << ToHex(text) << (lines ? " with lines" : "") << "\n  one pass "      \
                    << ToHex(converted.bytes) << " malformed at "                                   \
                    << (converted.malformedAt ? std::to_string(*converted.malformedAt) : "-")         \
                    << "\n  expected " << ToHex(expected.bytes) << " malformed at "                 \
                    << (expected.malformedAt ? std::to_string(*expected.malformedAt) : "-");          \
      return;                                                                                         \
    }                                                                                                 \
  } while (false)

// What the README's table shows, and the line breaks, worked out by hand.
TEST(WindowEscapesFromUtf8, GivesTheEscapesOfTheReadmeTable) {
  struct Case {
    std::string text;
    const char* escapes;
    const char* lines;  // with lines
  };
  const Case cases[] = {
      {"A", "\\u00E2", "\\u00E2\n"},
      {"a", "\\u00E2", "\\u00E2\n"},
      {"u", "", "\n"},  // yields nothing, but the line is not empty
      {"b", "\\u0062", "\\u0062\n"},
      {"1", "\\u4E00", "\\u4E00\n"},
      {" ", "\\u7C14", "\\u7C14\n"},
      {"\xE4\xB8\xAD", "\\u4E2D", "\\u4E2D\n"},            // 中
      {"\xE9\xB1\xBC", "", "\n"},                          // 鱼, past U+9C34
      {"\xE2\x82\xAC", "\\u20AC", "\\u20AC\n"},            // €
      {"\xF0\x9F\x98\x80", "\\u4DFF", "\\u4DFF\n"},        // 😀 is "?"
      {"x\r\ny", "\\u0078\\uFFFF\\u00FD", "\\u0078\n\\u00FD\n"},
      {"x\ry", "\\u0078\\uFFFF\\u00FD", "\\u0078\n\\u00FD\n"},
      {"x\ny", "\\u0078\\uFFFF\\u00FD", "\\u0078\n\\u00FD\n"},
      {"\r\n\r\n", "\\uFFFF\\uFFFF", "\n\n"},
      {"\n\r", "\\uFFFF\\uFFFF", "\n\n"},
      {"\xEF\xBB\xBF" "b", "\\u0062", "\\u0062\n"},      // byte-order mark
      {"b\xEF\xBB\xBF", "\\u0062", "\\u0062\n"},          // U+FEFF elsewhere
      {"\xEF\xBB\xBF", "", ""},
      {std::string("b\0b", 3), "\\u0062\\u4DFF\\u0062", "\\u0062\\u4DFF\\u0062\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Whole(c.text, false).bytes, c.escapes) << ToHex(c.text);
    EXPECT_EQ(Whole(c.text, true).bytes, c.lines) << ToHex(c.text);
  }
  // A NUL is "?", as in a box.
  EXPECT_EQ(Whole(std::string_view("\0", 1), false).bytes, Whole("?", false).bytes);
  EXPECT_EQ(Whole(std::string_view("\0", 1), false).bytes, "\\u4DFF");
}

// U+F8F5 is the lone byte FF, a lead byte: it takes the next byte into a
// pair, which the normalisation does not touch, and so on through a run
// of two-byte characters, until a byte that is no lead byte.
TEST(WindowEscapesFromUtf8, ALoneLeadBytePairsWithWhatFollowsAsInCodePage936) {
  const std::string f8f5 = "\xEF\xA3\xB5";
  const std::string zhong = "\xE4\xB8\xAD";  // D6 D0
  const std::vector<std::string> texts = {
      f8f5, f8f5 + "A", f8f5 + "1", "A" + f8f5 + "A", f8f5 + zhong + zhong + "A1",
      f8f5 + "\r\n" + "A", f8f5 + "\n" + "A", f8f5 + "\r" + "A", f8f5 + f8f5 + f8f5,
      f8f5 + "\xEF\xBB\xBF" + "A", f8f5 + "\xE2\x82\xAC" + "A", f8f5 + std::string("\0A", 2),
      f8f5 + "\xF0\x9F\x98\x80" + "A", f8f5 + zhong + "\xFF" + "A"};
  for (const std::string& text : texts) {
    for (bool lines : {false, true}) {
      EXPECT_EQ(Whole(text, lines), ConvertThroughCodePage936(text, lines)) << ToHex(text) << lines;
    }
  }
  // Worked out by hand: FF 41 is one unit, and 'A' is not lowered.
  EXPECT_NE(Whole(f8f5 + "A", false).bytes, Whole("A", false).bytes);
}

// Every code point from U+0000 to U+10FFFF, surrogates encoded as if
// they were characters included: alone, between ASCII neighbours, after
// a CR, and cut after its first byte.
TEST(WindowEscapesFromUtf8, EveryCodePointGivesWhatTheLongWayGives) {
  for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
    const std::string character = Utf8Of(codePoint);
    for (bool lines : {false, true}) {
      EXPECT_AS_THROUGH_CODE_PAGE_936(character, Whole(character, lines), lines);
      const std::string between = "A" + character + "1";
      EXPECT_AS_THROUGH_CODE_PAGE_936(between, Whole(between, lines), lines);
      const std::string afterLineBreak = "\r" + character + "\n";
      EXPECT_AS_THROUGH_CODE_PAGE_936(afterLineBreak, InPieces(afterLineBreak, {1, 2}, lines), lines);
    }
  }
}

// Each ill-formed form: stray continuation bytes, C0, C1 and F5 to FF,
// overlong forms, surrogates, code points past U+10FFFF and sequences cut
// short, by the text's end or by another byte. Every sequence of one and
// two bytes, every one of three that begins E0 to EF, and the four-byte
// ones over the second bytes that matter.
TEST(WindowEscapesFromUtf8, EveryIllFormedFormStopsWhereTheLongWayStops) {
  auto check = [](const std::string& sequence) {
    for (bool lines : {false, true}) {
      const std::string text = "a" + sequence + "b";
      EXPECT_AS_THROUGH_CODE_PAGE_936(text, Whole(text, lines), lines);
      const std::string atEnd = "a" + sequence;
      EXPECT_AS_THROUGH_CODE_PAGE_936(atEnd, Whole(atEnd, lines), lines);
    }
  };
  for (unsigned first = 0; first < 256; ++first) {
    check(std::string(1, static_cast<char>(first)));
    for (unsigned second = 0; second < 256; ++second) {
      check({static_cast<char>(first), static_cast<char>(second)});
    }
  }
  for (unsigned first = 0xE0; first <= 0xEF; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      for (unsigned third = 0; third < 256; ++third) {
        const std::string sequence = {static_cast<char>(first), static_cast<char>(second), static_cast<char>(third)};
        const ConvertedText expected = ConvertThroughCodePage936(sequence, false);
        const ConvertedText converted = Whole(sequence, false);
        ASSERT_EQ(converted, expected) << ToHex(sequence);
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
        check({static_cast<char>(first), static_cast<char>(second), static_cast<char>(third)});
      }
    }
  }
}

// Every ill-formed form, and each character that is not a unit of its
// own, at every place of two blocks of Chinese text, so that it falls at a
// block's start, inside it and at its end, and where the block's last
// character runs past it; with more text after it and at the text's end;
// the same text cut right before it and inside it too.
TEST(WindowEscapesFromUtf8, EveryFormIsReadTheSameWhereverItFallsInABlock) {
  std::string byteOrderMarks;
  for (int i = 0; i < 30; ++i) byteOrderMarks += "\xEF\xBB\xBF";
  const std::vector<std::string> forms = {
      // not UTF-8
      "\x80", "\xBF", "\xC0\xAF", "\xC1\xBF", "\xF5\x80\x80\x80", "\xFF", "\xE0\x80\xAF",
      "\xED\xA0\x80", "\xF0\x80\x80\xAF", "\xF4\x90\x80\x80", "\xE4\xB8", "\xE4", "\xF0\x9F\x98",
      "\xC3", "\xE4\x41", "\xE4\xB8\xAD\xAD", "\xC0", "\xC1",
      // line breaks, a lone lead byte, a character beyond U+FFFF, NUL,
      // and a last line with nothing in it but U+FEFF
      "\r", "\n", "\r\n", "\r\r\n", "\r\n\n", "\r\n\r", "\xEF\xA3\xB5", "\xEF\xA3\xB5" "A", "\xF0\x9F\x98\x80",
      std::string(1, '\0'), "\n" + byteOrderMarks};
  for (const std::string& form : forms) {
    testing::ForEachPlaceInChineseText(form, [](const std::string& text, std::size_t at) {
      const testing::TextBeforeAGuardPage guarded(text);
      for (bool lines : {false, true}) {
        EXPECT_AS_THROUGH_CODE_PAGE_936(text, Whole(guarded.view(), lines), lines);
        EXPECT_AS_THROUGH_CODE_PAGE_936(text, InPieces(text, {at}, lines), lines);
        EXPECT_AS_THROUGH_CODE_PAGE_936(text, InPieces(text, {at + 1}, lines), lines);
      }
    });
  }
}

// Each state a cut can leave open, cut at every place of a text that
// reaches it: the text's escapes do not change, and the state is reached.
TEST(WindowEscapesFromUtf8, EachStateACutLeavesOpenIsCarriedToTheNextPiece) {
  using Carry = WindowEscapesFromUtf8::Carry;
  const std::string zhong = "\xE4\xB8\xAD";
  const std::string f8f5 = "\xEF\xA3\xB5";
  struct Case {
    const char* what;
    std::string text;
    std::size_t cut;  // where the state is open
    bool (*open)(const Carry&);
    bool linesOnly = false;  // a state only the filter's lines keep
  };
  const Case cases[] = {
      {"one byte of three", "A" + zhong + "B", 2, [](const Carry& c) { return c.partialLength == 1; }},
      {"two bytes of three", "A" + zhong + "B", 3, [](const Carry& c) { return c.partialLength == 2; }},
      {"three bytes of four", "A\xF0\x9F\x98\x80" "B", 4, [](const Carry& c) { return c.partialLength == 3; }},
      {"a CR whose LF comes next", "A\r\nB", 2, [](const Carry& c) { return c.afterCarriageReturn; }},
      {"a CR and no LF", "A\rB", 2, [](const Carry& c) { return c.afterCarriageReturn; }},
      {"a lone lead byte", "A" + f8f5 + "AB", 4, [](const Carry& c) { return c.byteWalk.heldLead >= 0; }},
      {"a lead byte's pair after it", f8f5 + zhong + "A", 6, [](const Carry& c) { return c.byteWalk != StreamingConversion::Carry{}; }},
      {"a line with a character", "\nu\xEF\xBB\xBF\nB", 2, [](const Carry& c) { return c.lineOpen; }, true},
      {"a line with only U+FEFF", "A\n\xEF\xBB\xBF\nB", 5, [](const Carry& c) { return !c.lineOpen; }},
      {"bad after a cut", std::string("A\xE4\xB8" "B"), 3, [](const Carry& c) { return c.partialLength == 2; }},
      {"bad at the end", std::string("A\xE4\xB8"), 3, [](const Carry& c) { return c.partialLength == 2; }},
  };
  for (const Case& c : cases) {
    for (bool lines : {false, true}) {
      if (c.linesOnly && !lines) continue;
      WindowEscapesFromUtf8 first(ModeOf(lines));
      std::string out(Utf8OutputRoom(c.cut), '\0');
      const auto result = first.Convert(std::string_view(c.text).substr(0, c.cut), out.data());
      EXPECT_FALSE(result.malformedAt) << c.what;
      EXPECT_TRUE(c.open(first.carry())) << c.what << (lines ? " with lines" : "");
      for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
        EXPECT_AS_THROUGH_CODE_PAGE_936(c.text, InPieces(c.text, {cut}, lines), lines);
        for (std::size_t second = cut; second <= c.text.size(); ++second) {
          EXPECT_AS_THROUGH_CODE_PAGE_936(c.text, InPieces(c.text, {cut, second}, lines), lines);
        }
      }
    }
  }
}

// A malformed byte carried in from before the piece is reported before it.
TEST(WindowEscapesFromUtf8, AByteCarriedInIsCountedBeforeThePiece) {
  WindowEscapesFromUtf8 first(LineBreaks::kEscaped);
  std::string out(64, '\0');
  EXPECT_FALSE(first.Convert("ab\xE4\xB8", out.data()).malformedAt);
  WindowEscapesFromUtf8 second(LineBreaks::kEscaped, first.carry());
  EXPECT_EQ(second.Convert("Z", out.data()).malformedAt, -2);
  WindowEscapesFromUtf8 third(LineBreaks::kEscaped, first.carry());
  EXPECT_EQ(third.Finish(out.data()).malformedAt, -2);
  // In the same conversion, it is counted from its first byte.
  EXPECT_EQ(first.Convert("Z", out.data()).malformedAt, 2);
}

// Long texts of every kind of character, line breaks, lone lead bytes and
// a malformed byte somewhere, cut at random places.
TEST(WindowEscapesFromUtf8, LongMixedTextsGiveWhatTheLongWayGivesWhereverTheyAreCut) {
  std::mt19937 random(2026);
  const std::vector<std::string> kinds = {
      "a", "Z", "7", " ", "\r", "\n", "\r\n", "\xE4\xB8\xAD", "\xEF\xBC\x8C", "\xC3\xA9",
      "\xE2\x82\xAC", "\xEF\xA3\xB5", "\xEF\xBB\xBF", "\xF0\x9F\x98\x80", std::string(1, '\0'), "\xE9\xB1\xBC"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const std::size_t characters = random() % 400;
    for (std::size_t i = 0; i < characters; ++i) {
      // Mostly Chinese, so that blocks are taken whole.
      text += random() % 3 ? kinds[7] : kinds[random() % kinds.size()];
    }
    if (round % 3 == 0 && !text.empty()) text.insert(random() % text.size(), 1, static_cast<char>(0x80 + random() % 128));
    std::vector<std::size_t> cuts(random() % 5);
    for (std::size_t& cut : cuts) cut = text.empty() ? 0 : random() % text.size();
    std::sort(cuts.begin(), cuts.end());
    for (bool lines : {false, true}) {
      EXPECT_AS_THROUGH_CODE_PAGE_936(text, Whole(text, lines), lines);
      EXPECT_AS_THROUGH_CODE_PAGE_936(text, InPieces(text, cuts, lines), lines);
    }
  }
}

// Every ill-formed form of three and four bytes, over each second byte that
// matters, taken into the 64-byte block path and not only read alone: at
// a block's start, inside it and near its end, with a block's worth of
// ASCII after it (the overlong E0 80..9F, ED's surrogates, F0's overlong
// and F4's past U+10FFFF among them). The text is placed right before a
// page that may not be read, so that a read past its end fails here too.
TEST(WindowEscapesFromUtf8, EveryIllFormedFormIsRejectedInTheBlockPath) {
  const unsigned char thirds[] = {0x80, 0xBF, 0x41};
  std::vector<std::string> forms;
  for (unsigned first = 0xE0; first <= 0xEF; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      for (const unsigned char third : thirds) {
        forms.push_back({static_cast<char>(first), static_cast<char>(second), static_cast<char>(third)});
      }
    }
  }
  for (unsigned first = 0xF0; first <= 0xF4; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      forms.push_back({static_cast<char>(first), static_cast<char>(second), '\x80', '\x80'});
    }
  }
  for (const std::string& form : forms) {
    for (const std::size_t before : {std::size_t{0}, std::size_t{1}, std::size_t{30}, std::size_t{61}}) {
      const std::string text = std::string(before, 'b') + form + std::string(66, 'a');
      const testing::TextBeforeAGuardPage guarded(text);
      EXPECT_AS_THROUGH_CODE_PAGE_936(text, Whole(guarded.view(), false), false);
    }
  }
}

}  // namespace
}  // namespace uescape
