// The page's code page 936 against the Qt program's (ICU's converter for
// the Windows code page), everywhere: every code point one way, every byte
// and every pair of bytes the other, and random byte strings.
#include <gtest/gtest.h>

#include <QString>

#include <random>
#include <string>

#include "qt/gbk_codec.h"
#include "cp936/cp936_codec.h"

namespace uescape {
namespace {

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

std::string Hex(std::string_view bytes) {
  std::string hex;
  char digits[4];
  for (const char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(byte));
    hex += digits;
  }
  return hex;
}

TEST(PageCodec, EncodesEveryCodePointAsTheQtProgram) {
  for (char32_t codePoint = 1; codePoint <= 0x10FFFF; ++codePoint) {
    if (codePoint == '\r' || codePoint == '\n' || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) continue;
    // Beyond U+FFFF, every 97th and the edges of the planes.
    if (codePoint > 0xFFFF && codePoint % 97 != 0 && (codePoint & 0xFFFF) > 1) continue;
    const QString text = QString::fromUcs4(&codePoint, 1);
    const Text page = EncodeBoxText(Utf8(text));
    const Text qt = UnicodeToGbk(text);
    ASSERT_EQ(View(page), View(qt)) << std::hex << "U+" << static_cast<unsigned>(codePoint);
  }
}

TEST(PageCodec, ReadsEveryLineBreakAsCrLfAndANulAsAQuestionMark) {
  struct Case {
    std::string utf8;
    std::string cp936;
  };
  const Case cases[] = {
      {"a\r\nb", "a\r\nb"},   {"a\rb", "a\r\nb"},       {"a\nb", "a\r\nb"},
      {"\n\n", "\r\n\r\n"},   {"\r\r\n", "\r\n\r\n"},   {std::string("a\0b", 3), "a?b"},
      {"\xE2\x82\xAC", "\x80"}, {"\xF0\x9F\x98\x80", "?"}, {"\xE2\x80\x8B\xC2\xAD", ""},
      {"\xFF\xC3", "??"},     {"\xED\xA0\x80", "???"},  {"\xE4\xB8", "??"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(View(EncodeBoxText(c.utf8))), Hex(c.cp936)) << Hex(c.utf8);
  }
}

TEST(PageCodec, DecodesEveryByteAndEveryPairAsTheQtProgram) {
  for (int first = 1; first < 256; ++first) {
    const std::string one(1, static_cast<char>(first));
    ASSERT_EQ(View(DecodeToBoxText(one)), Utf8(GbkToUnicode(one))) << Hex(one);
    for (int second = 1; second < 256; ++second) {
      // The pair alone, and with a byte after it that could pair with its second byte.
      for (const std::string& bytes : {one + static_cast<char>(second), one + static_cast<char>(second) + "\xA1"}) {
        ASSERT_EQ(View(DecodeToBoxText(bytes)), Utf8(GbkToUnicode(bytes))) << Hex(bytes);
      }
    }
  }
}

TEST(PageCodec, DecodesRandomBytesAsTheQtProgram) {
  std::mt19937 random(936);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(1 + random() % 24, '\0');
    for (char& byte : bytes) byte = static_cast<char>(1 + random() % 255);
    ASSERT_EQ(View(DecodeToBoxText(bytes)), Utf8(GbkToUnicode(bytes))) << Hex(bytes);
  }
}

// What a box gives comes back unchanged from a write and a read, so a box
// that is given back its own text may keep it as it is.
TEST(PageCodec, WhatABoxGivesComesBackUnchanged) {
  for (char32_t codePoint = 1; codePoint <= 0xFFFF; ++codePoint) {
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
    const Text read = EncodeBoxText(Utf8(QString::fromUcs4(&codePoint, 1)));
    ASSERT_EQ(Hex(View(RoundTripBoxText(View(read)))), Hex(View(read))) << std::hex << "U+" << static_cast<unsigned>(codePoint);
  }
}

// A write and a read back in one pass, as a write and a read of the box.
TEST(PageCodec, RoundTripIsAWriteAndARead) {
  std::mt19937 random(54936);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(1 + random() % 24, '\0');
    for (char& byte : bytes) {
      // Line breaks, the euro sign and lead bytes, often.
      static const char kLikely[] = {'\r', '\n', '\x80', '\xA1', '\xFF', 'a'};
      byte = random() % 3 == 0 ? kLikely[random() % 6] : static_cast<char>(1 + random() % 255);
    }
    ASSERT_EQ(Hex(View(RoundTripBoxText(bytes))), Hex(View(EncodeBoxText(View(DecodeToBoxText(bytes)))))) << Hex(bytes);
  }
  EXPECT_EQ(Hex(View(RoundTripBoxText("a\rb\nc\r\n\xD6\xD0\x80\xB0"))), Hex("a\r\nb\r\nc\r\n\xD6\xD0\x80?"));
}

}  // namespace
}  // namespace uescape
