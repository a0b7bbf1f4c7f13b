// Escapes back to text: each rule worked out by hand, every place a cut
// can fall in an escape, against the rules written out literally, and the
// round trip of every escape the conversion can give.
#include "conversions/escape_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cp936/cp936_codec.h"
#include "engine/escape_lookup.h"
#include "engine/escape_table.h"
#include "tests/support/byte_strings.h"
#include "tests/support/convert_in_the_room.h"
#include "tests/support/feed_in_pieces.h"
#include "tests/support/literal_escape_decoding.h"

namespace uescape {
namespace {

using testing::DecodeEscapesLiterally;
using testing::Hex;
using testing::ToHex;

constexpr TextEncoding kUtf8 = TextEncoding::kUtf8;
constexpr TextEncoding kGbk = TextEncoding::kGbk;

ConvertedText Whole(std::string_view text, TextEncoding from, TextEncoding to) {
  return DecodeEscapesInOnePass(text, from, to);
}

ConvertedText InPieces(std::string_view text, const std::vector<std::size_t>& cuts, TextEncoding from,
                       TextEncoding to) {
  return testing::FeedInPieces<EscapeDecoding>(text, cuts, [&](EscapeDecoding::Carry carry) {
    return EscapeDecoding(from, to, carry);
  });
}

// Each rule, worked out by hand, from UTF-8 to UTF-8 and to code page 936.
TEST(EscapeDecoding, FollowsEachRule) {
  struct Case {
    const char* what;
    std::string text;
    std::string utf8;
    std::string gbk;
  };
  const Case cases[] = {
      {"an escape", "\\u4E2D", "\xE4\xB8\xAD", "\xD6\xD0"},
      {"hexadecimal digits in either case", "\\u4e2d\\u4E2d", "\xE4\xB8\xAD\xE4\xB8\xAD", "\xD6\xD0\xD6\xD0"},
      {"everything else as it stands", "a\\u4E2Db\r\n\xE6\x96\x87", "a\xE4\xB8\xAD" "b\r\n\xE6\x96\x87",
       "a\xD6\xD0" "b\r\n\xCE\xC4"},
      {"a pair beyond U+FFFF", "\\uD83D\\uDE00", "\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},
      {"a lone high surrogate", "\\uD83Dx", "\\uD83Dx", "\\uD83Dx"},
      {"a lone low surrogate", "\\uDE00\\uD83D", "\\uDE00\\uD83D", "\\uDE00\\uD83D"},
      {"a high surrogate before another escape", "\\uD83D\\u4E2D", "\\uD83D\xE4\xB8\xAD", "\\uD83D\xD6\xD0"},
      {"a \\u without four digits", "\\u4E2 \\u \\uXYZW \\u12", "\\u4E2 \\u \\uXYZW \\u12",
       "\\u4E2 \\u \\uXYZW \\u12"},
      {"a capital U is no escape", "\\U4E2D", "\\U4E2D", "\\U4E2D"},
      {"a backslash escapes nothing", "\\\\u4E2D", "\\\xE4\xB8\xAD", "\\\xD6\xD0"},
      {"U+FFFF, the line break's escape", "\\uFFFF", "\xEF\xBF\xBF", "\\uFFFF"},
      {"NUL", "\\u0000", std::string(1, '\0'), std::string(1, '\0')},
      {"what the conversion gave for \"a\"", "\\u00E2", "\xC3\xA2", "\\u00E2"},
      {"not held by code page 936, as it stands", "\xF0\x9F\x98\x80\xC2\xA0", "\xF0\x9F\x98\x80\xC2\xA0",
       "\\uD83D\\uDE00\\u00A0"},
      {"left out by the codec", "\\uFEFF\xEF\xBB\xBF", "\xEF\xBB\xBF\xEF\xBB\xBF", "\\uFEFF\\uFEFF"},
      {"the euro sign", "\\u20AC", "\xE2\x82\xAC", "\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Whole(c.text, kUtf8, kUtf8).bytes, c.utf8) << c.what;
    EXPECT_EQ(Whole(c.text, kUtf8, kGbk).bytes, c.gbk) << c.what;
    EXPECT_EQ(Whole(c.text, kUtf8, kUtf8), DecodeEscapesLiterally(c.text, kUtf8, kUtf8)) << c.what;
    EXPECT_EQ(Whole(c.text, kUtf8, kGbk), DecodeEscapesLiterally(c.text, kUtf8, kGbk)) << c.what;
  }
}

// Code page 936 read: a backslash that is a pair's second byte begins no
// escape; bytes that stand for no character are U+FFFD in UTF-8 and stay
// as they are in code page 936.
TEST(EscapeDecoding, ReadsCodePage936ByItsCharacters) {
  struct Case {
    std::string text;
    std::string utf8;
    std::string gbk;
  };
  const Case cases[] = {
      {"\xD6\xD0\\u6587", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},
      {"\x81\\u4E2D", "\xE4\xB9\x97u4E2D", "\x81\\u4E2D"},  // 81 5C is a character, U+4E57
      {"\x80\\u4E2D", "\xE2\x82\xAC\xE4\xB8\xAD", "\x80\xD6\xD0"},
      {"\xFF\\u4E2D", "\xEF\xA3\xB5\xE4\xB8\xAD", "\xFF\xD6\xD0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Whole(c.text, kGbk, kGbk).bytes, c.gbk) << ToHex(c.text);
    EXPECT_EQ(Whole(c.text, kGbk, kUtf8).bytes, c.utf8) << ToHex(c.text);
    EXPECT_EQ(Whole(c.text, kGbk, kGbk), DecodeEscapesLiterally(c.text, kGbk, kGbk)) << ToHex(c.text);
    EXPECT_EQ(Whole(c.text, kGbk, kUtf8), DecodeEscapesLiterally(c.text, kGbk, kUtf8)) << ToHex(c.text);
  }
}

TEST(EscapeDecoding, StopsAtTheFirstByteThatIsNotUtf8) {
  for (const std::string text : {"\\u4E2Dab\xFF\\u4E2D", "\\u4E2Dab\xE4\xB8", "\\u4E2Dab\xED\xA0\x80"}) {
    for (TextEncoding to : {kUtf8, kGbk}) {
      const ConvertedText decoded = Whole(text, kUtf8, to);
      EXPECT_EQ(decoded.malformedAt, 8u) << ToHex(text);
      EXPECT_EQ(decoded, DecodeEscapesLiterally(text, kUtf8, to)) << ToHex(text);
    }
  }
}

// Every place a cut can fall, once and twice, in texts that put an escape,
// a pair, a lone surrogate, a backslash, a character of each length and a
// bad byte across it.
TEST(EscapeDecoding, ACutAnywhereDecodesAsIfTheTextWereWhole) {
  const std::vector<std::string> texts = {
      "x\\u4E2Dy", "\\uD83D\\uDE00", "\\uD83D\\u4E2D", "\\uD83Dz", "\\uDE00", "\\\\u4E2D", "\\u4E2", "\\u",
      "a\\", "\\uD83D\\uDE0", "\\uD83D\\", "\xE4\xB8\xAD\\u6587\xF0\x9F\x98\x80", "\\u4E2D\xE4\xB8", "ab\xFF\\u4E2D",
      "\\uD83D\\uDE00\\uD83D\\uDE00"};
  for (const std::string& text : texts) {
    for (TextEncoding from : {kUtf8, kGbk}) {
      for (TextEncoding to : {kUtf8, kGbk}) {
        const ConvertedText expected = DecodeEscapesLiterally(text, from, to);
        ASSERT_EQ(Whole(text, from, to), expected) << ToHex(text);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
          for (std::size_t second = cut; second <= text.size(); ++second) {
            ASSERT_EQ(InPieces(text, {cut, second}, from, to), expected)
                << ToHex(text) << " cut at " << cut << " and " << second;
          }
        }
      }
    }
  }
}

// A cut that leaves the most undecided: a high surrogate's escape and all
// but the last digit of a low one's, eleven bytes, carried over three
// pieces of one byte each.
TEST(EscapeDecoding, CarriesElevenUndecidedBytesThroughShortPieces) {
  EscapeDecoding first(kUtf8, kUtf8);
  std::string out(256, '\0');
  EXPECT_EQ(first.Convert("\\uD83D\\uDE0", out.data()).end, out.data());
  EXPECT_EQ(first.carry().length, 11);
  EscapeDecoding second(kUtf8, kUtf8, first.carry());
  char* end = second.Convert("0", out.data()).end;
  end = second.Finish(end).end;
  EXPECT_EQ(std::string(out.data(), end), "\xF0\x9F\x98\x80");
}

// Every unit the conversion can give an escape for: its escape decodes to
// the character of its own digits, and in code page 936 to the bytes that
// the table pairs with it on its line, but on the table's three irregular
// lines, whose bytes are another character's (a space's for U+7C14), and
// where code page 936 has no bytes for it (the escape then stands).
TEST(EscapeDecoding, EveryEscapeOfTheTableDecodesToItsLinesCharacter) {
  const std::string_view table = EscapeTable();
  std::size_t checked = 0;
  std::vector<std::string> irregular;
  // Each line: escape, body, CR LF.
  std::map<std::string_view, std::string_view> bodies;
  for (std::size_t at = 0; at < table.size();) {
    const std::size_t end = table.find("\r\n", at + 6);
    bodies.emplace(table.substr(at, 6), table.substr(at + 6, end - at - 6));
    at = end + 2;
  }
  auto checkUnit = [&](std::string_view unit) {
    const std::string_view escape = EscapeOfUnit(unit);
    if (escape.empty()) return;
    // A few units give six bytes that hold "\u" but are no escape (the
    // window in front of an LF, say): they decode to themselves.
    if (escape.substr(0, 2) != "\\u" ||
        escape.substr(2).find_first_not_of("0123456789ABCDEF") != std::string_view::npos) {
      EXPECT_EQ(DecodeEscapesInOnePass(escape, kUtf8, kUtf8).bytes, escape) << ToHex(escape);
      return;
    }
    char32_t codePoint = 0;
    for (char digit : escape.substr(2)) {
      codePoint = codePoint * 16 + static_cast<char32_t>(digit <= '9' ? digit - '0' : digit - 'A' + 10);
    }
    // The bytes of the line that escape heads.
    const auto line = bodies.find(escape);
    ASSERT_NE(line, bodies.end()) << escape;
    const std::string_view body = line->second;
    const std::string utf8 = DecodeEscapesInOnePass(escape, kUtf8, kUtf8).bytes;
    char32_t decoded = 0;
    ASSERT_GT(NextSequence(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), decoded), 0) << escape;
    EXPECT_EQ(decoded, codePoint) << escape;
    const std::string gbk = DecodeEscapesInOnePass(escape, kUtf8, kGbk).bytes;
    if (gbk != body && gbk != escape) irregular.push_back(std::string(escape));
    ++checked;
  };
  for (unsigned first = 1; first < 0x81; ++first) checkUnit(std::string(1, static_cast<char>(first)));
  for (unsigned first = 0x81; first < 0x100; ++first) {
    for (unsigned second = 0; second < 0x100; ++second) {
      checkUnit(std::string{static_cast<char>(first), static_cast<char>(second)});
    }
  }
  checkUnit("\r\n");
  EXPECT_GT(checked, 20000u);
  std::sort(irregular.begin(), irregular.end());
  irregular.erase(std::unique(irregular.begin(), irregular.end()), irregular.end());
  EXPECT_EQ(irregular, (std::vector<std::string>{"\\u693F", "\\u7C14", "\\u7C2F"}));
}

// Long texts of escapes and everything around them, cut at random places.
TEST(EscapeDecoding, LongTextsDecodeAsTheRulesSayWhereverTheyAreCut) {
  std::mt19937 random(27);
  const std::vector<std::string> kinds = {"\\u4E2D", "\\u00e2", "\\uD83D", "\\uDE00", "\\", "u", "4", "E", "a",
                                          "\r\n", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\\uFFFF", "\\u0000", "\xD6\xD0",
                                          "\x81"};
  for (int round = 0; round < 500; ++round) {
    std::string text;
    for (std::size_t i = random() % 200; i > 0; --i) text += kinds[random() % kinds.size()];
    std::vector<std::size_t> cuts(random() % 5);
    for (std::size_t& cut : cuts) cut = text.empty() ? 0 : random() % text.size();
    std::sort(cuts.begin(), cuts.end());
    for (TextEncoding from : {kUtf8, kGbk}) {
      for (TextEncoding to : {kUtf8, kGbk}) {
        ASSERT_EQ(InPieces(text, cuts, from, to), DecodeEscapesLiterally(text, from, to)) << ToHex(text);
      }
    }
  }
}

// Every byte that matters in each of an escape's four digit places: the
// 22 hexadecimal digits, their neighbours that are not ('/', ':', '@',
// 'G', '`', 'g') and bytes above 7F, with the other three places digits;
// alone, and at each place around a 64-byte block's end. Worked out by
// hand: only the 22 make an escape.
TEST(EscapeDecoding, OnlyTheTwentyTwoHexadecimalDigitsMakeAnEscape) {
  const std::string hexadecimal = "0123456789ABCDEFabcdef";
  std::string probes = hexadecimal + "/:@G`g";
  probes += "\x80\xC3\xFF";
  for (std::size_t place = 0; place < 4; ++place) {
    for (const char probe : probes) {
      std::string digits = "4123";  // whatever the probe, no surrogate
      digits[place] = probe;
      const std::string escape = "\\u" + digits;
      const bool isEscape = hexadecimal.find(probe) != std::string::npos;
      for (const std::size_t before : {std::size_t{0}, std::size_t{58}, std::size_t{61}, std::size_t{63}, std::size_t{64}}) {
        const std::string text = std::string(before, 'x') + escape + std::string(70, 'y');
        for (const TextEncoding to : {kUtf8, kGbk}) {
          const ConvertedText decoded = Whole(text, kGbk, to);
          ASSERT_EQ(decoded, DecodeEscapesLiterally(text, kGbk, to)) << ToHex(text);
          // In UTF-8, an ASCII probe that stands keeps the six bytes, and an
          // escape makes them its character. (A byte above 7F, and code page
          // 936, which keeps the escapes of what it cannot hold, are held to
          // the rules as they are written out.)
          if (static_cast<unsigned char>(probe) < 0x80 && to == kUtf8) {
            EXPECT_EQ(decoded.bytes.find(escape) != std::string::npos, !isEscape) << ToHex(text);
          }
        }
      }
    }
  }
}

TEST(EscapeDecoding, EscapesAroundABlocksEndDecodeAsTheRulesSay) {
  // Characters of one, two and three bytes of UTF-8 (NUL, a backslash and
  // each length's first and last code points among them), alone or two
  // together, starting at each place from a block's last twelve to past
  // its end: one that runs past the block is the next block's. And no
  // escape where "\\u" and two or three digits come before a character
  // whose first bytes, less their top bit, are digits ("一" is E4 B8 80:
  // "d8").
  const std::string escapes[] = {"\\u0041", "\\u0000", "\\u005C", "\\u007F", "\\u0080", "\\u00E9",
                                 "\\u07FF", "\\u0800", "\\u4E2D", "\\uFFFD", "\\uFFFF", "\\u4E2D\\u00E9",
                                 "\\u0041x\\u4E2D", "\\u4E2\xE4\xB8\x80", "\\u4E\xE4\xB8\x80"};
  for (const std::string& escape : escapes) {
    for (std::size_t place = 52; place <= 70; ++place) {
      // In the first block, and in the second.
      for (const std::size_t blockStart : {std::size_t{0}, std::size_t{64}}) {
        const std::string text = std::string(blockStart + place, 'a') + escape + std::string(80, 'c');
        for (const TextEncoding to : {kUtf8, kGbk}) {
          ASSERT_EQ(Whole(text, kUtf8, to), DecodeEscapesLiterally(text, kUtf8, to)) << escape << " at " << place;
        }
      }
    }
  }
}

// Escapes read a block at a time: a pair, a lone surrogate of either
// kind, a pair's halves apart and a high one before what is no escape but
// has a low one's digits, each starting at every place from the
// block's last twelve to past its end, with escapes right before them and
// the runs of text between of every length up to a block's; against the
// rules written out literally.
// The room OutputRoom asks for ends before a page that may not be written:
// each kind of text that writes the most for its bytes, a few times and
// many, fills it and writes nothing past it (the UTF-8 of a character up
// to U+FFFF is stored four bytes at a time).
TEST(EscapeDecoding, NothingIsWrittenPastTheRoomAskedFor) {
  struct Case {
    TextEncoding from, to;
    std::string unit;
  };
  const Case cases[] = {{kGbk, kUtf8, Hex("80")},          {kGbk, kUtf8, Hex("D6D0")},
                        {kUtf8, kUtf8, "\xE4\xB8\xAD"},   {kUtf8, kUtf8, "a"},
                        {kUtf8, kUtf8, "\\u4E2D"},        {kUtf8, kUtf8, "\\u00E9"},
                        {kUtf8, kUtf8, "\\uD83D\\uDE00"}, {kUtf8, kGbk, "\xF0\x9F\x98\x80"},
                        {kUtf8, kGbk, "\xE0\xB8\x81"}};
  for (const Case& c : cases) {
    for (const std::size_t units : {1, 2, 21, 22, 64, 65, 600}) {
      std::string text;
      for (std::size_t i = 0; i < units; ++i) text += c.unit;
      EscapeDecoding conversion(c.from, c.to);
      const ConvertedText converted = testing::ConvertInTheRoomAskedFor(conversion, text);
      ASSERT_FALSE(converted.malformedAt);
      EXPECT_EQ(converted.bytes, Whole(text, c.from, c.to).bytes) << units << " of " << ToHex(c.unit);
    }
  }
}

TEST(EscapeDecoding, SurrogatesAroundABlocksEndDecodeAsTheRulesSay) {
  const std::string around[] = {"\\uD83D\\uDE00", "\\uD83D", "\\uDE00", "\\uD83Dx\\uDE00", "\\uDE00\\uD83D",
                                "\\uD83D\\uD83D\\uDE00", "\\uD83D\\u4E2D",
                                // Not escapes, with a low surrogate's digits where its digits would be.
                                "\\uD83D\\UDE00", "\\uD83DxuDE00"};
  for (const std::string& surrogates : around) {
    for (std::size_t before = 40; before <= 72; ++before) {
      for (std::size_t run : {std::size_t{0}, std::size_t{1}, std::size_t{17}, std::size_t{64}}) {
        std::string text;
        while (text.size() + run + 6 < before) text += std::string(run, 'a') + "\\u4E2D";
        text += std::string(before - text.size(), 'b') + surrogates + std::string(90, 'c');
        for (const TextEncoding to : {kUtf8, kGbk}) {
          ASSERT_EQ(Whole(text, kUtf8, to), DecodeEscapesLiterally(text, kUtf8, to)) << ToHex(text);
        }
      }
    }
  }
}

}  // namespace
}  // namespace uescape
