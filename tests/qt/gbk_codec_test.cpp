// The boxes' conversion between Unicode and code page 936.
#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <map>
#include <string>

#include "engine/escape_table.h"
#include "qt/gbk_codec.h"
#include "tests/support/byte_strings.h"

namespace uescape {
namespace {

std::string ToGbk(const QString& unicode) {
  const Text bytes = UnicodeToGbk(unicode);
  return std::string(bytes.data(), bytes.size());
}

TEST(GbkCodec, KnownCharactersBothWays) {
  struct Case {
    QString unicode;
    const char* gbk;  // spelled in hexadecimal
  };
  const Case cases[] = {
      {QStringLiteral("\u20AC"), "80"},            // the euro sign, a byte of its own
      {QStringLiteral("\u4E2D\u6587"), "D6D0 CEC4"},
      {QStringLiteral("\u00B7"), "A1A4"},          // values on which GBK tables differ
      {QStringLiteral("\u2014"), "A1AA"},
      {QStringLiteral("\u2015"), "A844"},
      {QStringLiteral("\u2026"), "A1AD"},
      {QStringLiteral("\uE000"), "AAA1"},          // the user-defined area
      {QStringLiteral("\uF8F5"), "FF"},
      {QStringLiteral("A\r\nb"), "41 0D 0A 62"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::ToHex(ToGbk(c.unicode)), testing::ToHex(testing::Hex(c.gbk)))
        << c.unicode.toStdString();
    EXPECT_EQ(GbkToUnicode(testing::Hex(c.gbk)), c.unicode) << c.gbk;
  }
}

TEST(GbkCodec, WhatCodePage936CannotHoldBecomesAQuestionMark) {
  const QString cases[] = {
      QStringLiteral("\U0001F600"),  // one "?" for a character of two UTF-16 units
      QStringLiteral("\u00A0"),      // no best fit: not a space
      QStringLiteral("\u0080"),
      QStringLiteral("\u20A9"),
      QStringLiteral("\uFFFF"),
      QString(QChar(0xD800)),        // a lone surrogate
  };
  for (const QString& unicode : cases) {
    EXPECT_EQ(ToGbk(unicode), "?") << testing::ToHex(unicode.toStdString());
  }
  EXPECT_EQ(ToGbk(QString()), "");
  EXPECT_EQ(GbkToUnicode(""), QString());
}

// Every two-byte code maps to one character and back to itself.
TEST(GbkCodec, EveryTwoByteCharacterMapsBothWays) {
  int characters = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string bytes = {static_cast<char>(lead), static_cast<char>(trail)};
      const QString unicode = GbkToUnicode(bytes);
      ASSERT_EQ(unicode.size(), 1) << testing::ToHex(bytes);
      ASSERT_NE(unicode[0], QChar(QChar::ReplacementCharacter)) << testing::ToHex(bytes);
      ASSERT_EQ(ToGbk(unicode), bytes) << testing::ToHex(bytes);
      ++characters;
    }
  }
  EXPECT_EQ(characters, 126 * 190);
}

// The escape table pairs code points with their code page 936 bytes: the
// codec must agree with every two-byte line of it, where a line is a
// best fit (its bytes are another code point's) the codec gives that
// other code point, and the table's irregular lines are the exceptions.
TEST(GbkCodec, AgreesWithTheEscapeTable) {
  const std::string_view table = EscapeTable();
  std::map<int, std::string> bodies;
  for (std::size_t at = 0; at < table.size();) {
    const std::size_t end = table.find("\r\n", at);
    const int codePoint = std::stoi(std::string(table.substr(at + 2, 4)), nullptr, 16);
    bodies[codePoint] = std::string(table.substr(at + 6, end - at - 6));
    at = end + 2;
  }
  const std::map<int, std::string> irregular = {{0x693F, "\x97\xDA"}, {0x7C2F, "\xBA\x86"}};
  int agreeing = 0;
  for (const auto& [codePoint, body] : bodies) {
    if (body.size() != 2) continue;
    const QString unicode = GbkToUnicode(body);
    ASSERT_EQ(unicode.size(), 1);
    const int decoded = unicode[0].unicode();
    if (decoded == codePoint) {
      ++agreeing;
      continue;
    }
    const auto line = bodies.find(decoded);
    const bool bestFit = line == bodies.end() || line->second == body || line->second.empty();
    const bool known = irregular.count(codePoint) != 0 && irregular.at(codePoint) == body;
    EXPECT_TRUE(bestFit || known) << std::hex << "U+" << codePoint << " " << testing::ToHex(body)
                                  << " decodes to U+" << decoded;
  }
  EXPECT_GT(agreeing, 20000);
}

}  // namespace
}  // namespace uescape
