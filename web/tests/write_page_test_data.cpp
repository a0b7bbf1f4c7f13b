// Writes what the page's tests compare with, as JSON: the conversions by
// one click that every front end's tests share, the Qt program's code page
// 936 for every code point, and a megabyte of text with the output the
// engine gives for it. Inputs are the Unicode text a user would put into
// the box, spelled as UTF-16 escapes so that lone surrogates survive.
#include <QString>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/convert_text.h"
#include "qt/gbk_codec.h"
#include "tests/support/click_cases.h"
#include "tests/support/memory_text_box.h"
#include "tests/support/sample_texts.h"

namespace {

std::string JsonString(const QString& text) {
  std::string json = "\"";
  char escape[8];
  for (const QChar unit : text) {
    const char16_t value = unit.unicode();
    if (value == '"' || value == '\\') {
      json += '\\';
      json += static_cast<char>(value);
    } else if (value >= 0x20 && value < 0x7F) {
      json += static_cast<char>(value);
    } else {
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(value));
      json += escape;
    }
  }
  return json + "\"";
}

std::string JsonBytes(std::string_view bytes) {
  return JsonString(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char byte : bytes) {
    hex += kDigits[static_cast<unsigned char>(byte) >> 4];
    hex += kDigits[static_cast<unsigned char>(byte) & 15];
  }
  return "\"" + hex + "\"";
}

// Every code point from U+0001 to U+FFFF but the line breaks, the
// surrogates standing alone (each high one followed by a low one would
// pair), and a few beyond U+FFFF, among them ones the converter leaves out.
QString EveryCodePoint() {
  QString text;
  for (char32_t codePoint = 1; codePoint <= 0xFFFF; ++codePoint) {
    if (codePoint == '\r' || codePoint == '\n') continue;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
      if (codePoint <= 0xDBFF) text += QChar(u'x');  // keep them apart
      text += QChar(static_cast<char16_t>(codePoint));
      continue;
    }
    text += QChar(static_cast<char16_t>(codePoint));
  }
  for (char32_t codePoint : {0x10000u, 0x1F600u, 0x20000u, 0x1BCA0u, 0x1D173u, 0xE0041u, 0xE01EFu, 0x10FFFFu}) {
    text += QString::fromUcs4(&codePoint, 1);
  }
  return text;
}

// What the box gives the conversion: every line break as CR LF, then the
// Qt program's code page 936.
uescape::Text BoxBytes(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar(u'\r'), QChar(u'\n'));
  text.replace(QChar(u'\n'), QStringLiteral("\r\n"));
  return uescape::UnicodeToGbk(text);
}

// Whatever a user may paste: characters outside code page 936, a NUL,
// each kind of line break, what the converter leaves out.
struct UnicodeCase {
  const char* name;
  QString input;
};

std::vector<UnicodeCase> UnicodeCases() {
  return {
      {"an emoji and a supplementary ideograph", QString::fromUtf8("\xF0\x9F\x98\x80\xE4\xB8\xAD\xF0\xA0\x80\x80Z")},
      {"a NUL", QString::fromUtf8("a\0b", 3)},
      {"a lone CR", QStringLiteral("a\rb")},
      {"a lone LF", QStringLiteral("a\nb")},
      {"CR LF", QStringLiteral("a\r\nb")},
      {"a soft hyphen and a zero-width space", QString::fromUtf8("a\xC2\xAD\xE2\x80\x8B" "b")},
      {"a lone surrogate", QString(QChar(0xD800)) + QStringLiteral("x")},
      {"the euro sign before a capital", QString::fromUtf8("\xE2\x82\xAC" "A")},
      {"full-width letters and digits", QString::fromUtf8("\xEF\xBC\xA1\xEF\xBC\x91")},
      {"a line separator", QString::fromUtf8("a\xE2\x80\xA8" "b")},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.json\n", argv[0]);
    return 2;
  }
  std::string json = "{\n\"clickCases\": [\n";
  bool first = true;
  for (const uescape::testing::ClickCase& click : uescape::testing::ClickCases()) {
    json += first ? "" : ",\n";
    first = false;
    json += "{\"name\": " + JsonBytes(click.name) + ", \"input\": " + JsonString(uescape::GbkToUnicode(click.input)) +
            ", \"inputAfter\": " + Hex(click.inputAfter) + ", \"outputAppended\": " + JsonBytes(click.outputAppended) + "}";
  }
  json += "\n],\n\"unicodeCases\": [\n";
  first = true;
  for (const UnicodeCase& unicode : UnicodeCases()) {
    json += first ? "" : ",\n";
    first = false;
    uescape::testing::MemoryTextBox input(std::string(uescape::View(BoxBytes(unicode.input))));
    uescape::testing::MemoryTextBox output;
    uescape::ConvertText(input, output);
    json += "{\"name\": " + JsonBytes(unicode.name) + ", \"input\": " + JsonString(unicode.input) +
            ", \"inputAfter\": " + Hex(input.text()) + ", \"outputAppended\": " + JsonBytes(output.text()) + "}";
  }
  json += "\n],\n";

  const QString every = EveryCodePoint();
  json += "\"everyCodePoint\": {\"text\": " + JsonString(every) +
          ", \"bytes\": " + Hex(uescape::View(uescape::UnicodeToGbk(every))) + "},\n";

  // A megabyte of mixed text, cut where a character ends.
  std::string mixed = uescape::testing::MixedGbkText(std::size_t{1} << 20);
  const QString mixedUnicode = uescape::GbkToUnicode(mixed);
  mixed = std::string(uescape::View(uescape::UnicodeToGbk(mixedUnicode)));
  uescape::testing::MemoryTextBox input(mixed);
  uescape::testing::MemoryTextBox output;
  uescape::ConvertText(input, output);
  json += "\"megabyte\": {\"input\": " + JsonString(mixedUnicode) + ", \"inputAfter\": " +
          JsonString(uescape::GbkToUnicode(input.text())) + ", \"output\": " + JsonBytes(output.text()) + "}\n}\n";

  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fwrite(json.data(), 1, json.size(), file);
  return std::fclose(file) == 0 ? 0 : 1;
}
