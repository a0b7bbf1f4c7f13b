// Writes the code page 936 tables (cp936_tables.inc), taken from ICU's
// converter for the Windows code page (the one the Qt program converts
// with), so that the page and the command-line filter read and write text
// byte for byte as the Qt program does, without carrying ICU:
//   kByteDecodes   what each byte gives where it stands alone;
//   kPairDecodes   what each lead byte gives with each byte after it, or 0
//                  where the converter takes the lead byte alone and reads
//                  the next byte afresh;
//   kEncodes       every code point from U+0000 to U+FFFF: one byte (below
//                  0x100), a lead and a trail byte (lead * 256 + trail), or
//                  kEncodesToNothing for what the converter leaves out (it
//                  drops the default-ignorable code points it cannot map);
//   kSkippedAbove  the ranges of code points above U+FFFF that it leaves
//                  out; every other one becomes "?".
#include <unicode/ucnv.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

UConverter* Open() {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("windows-936-2000", &status);
  if (U_FAILURE(status)) return nullptr;
  ucnv_setSubstChars(converter, "?", 1, &status);
  return U_FAILURE(status) ? nullptr : converter;
}

std::u16string Decode(UConverter* converter, const std::string& bytes) {
  std::u16string out(bytes.size() + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetToUnicode(converter);
  const int32_t written = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data()),
                                        static_cast<int32_t>(out.size()), bytes.data(),
                                        static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return u"\uFFFF\uFFFF\uFFFF";  // never a valid answer
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::string Encode(UConverter* converter, char32_t codePoint) {
  char out[8] = {};
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetFromUnicode(converter);
  UChar source[2];
  int32_t length = 1;
  if (codePoint < 0x10000) {
    source[0] = static_cast<UChar>(codePoint);
  } else {
    source[0] = static_cast<UChar>(0xD7C0 + (codePoint >> 10));
    source[1] = static_cast<UChar>(0xDC00 | (codePoint & 0x3FF));
    length = 2;
  }
  const int32_t written = ucnv_fromUChars(converter, out, sizeof out, source, length, &status);
  if (U_FAILURE(status)) return {};
  return std::string(out, static_cast<std::size_t>(written));
}

void WriteArray(std::FILE* file, const char* type, const char* name, const std::vector<unsigned>& values) {
  std::fprintf(file, "inline constexpr %s %s[%zu] = {", type, name, values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::fprintf(file, "%s0x%X,", i % 16 == 0 ? "\n    " : "", values[i]);
  }
  std::fprintf(file, "\n};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.inc\n", argv[0]);
    return 2;
  }
  UConverter* converter = Open();
  if (converter == nullptr) {
    std::fprintf(stderr, "ICU has no windows-936-2000 converter\n");
    return 1;
  }

  std::vector<unsigned> byteDecodes(256);
  for (unsigned byte = 0; byte < 256; ++byte) {
    const std::u16string unicode = Decode(converter, std::string(1, static_cast<char>(byte)));
    if (unicode.size() != 1) {
      std::fprintf(stderr, "byte %02X alone gives %zu UTF-16 units\n", byte, unicode.size());
      return 1;
    }
    byteDecodes[byte] = unicode[0];
  }

  // Lead bytes 81 to FE, each with every byte after it. A pair either
  // gives one character for both bytes, or the lead byte's own answer
  // followed by what the second byte gives alone.
  std::vector<unsigned> pairDecodes(126 * 256);
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0; trail < 256; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string unicode = Decode(converter, bytes);
      const std::u16string apart{static_cast<char16_t>(byteDecodes[lead]),
                                 static_cast<char16_t>(byteDecodes[trail])};
      unsigned value = 0;
      if (unicode.size() == 1 && unicode[0] != 0) {
        value = unicode[0];
      } else if (unicode != apart) {
        std::fprintf(stderr, "%02X %02X decodes neither as one character nor apart\n", lead, trail);
        return 1;
      }
      pairDecodes[(lead - 0x81) * 256 + trail] = value;
    }
  }

  constexpr unsigned kEncodesToNothing = 0xFFFF;  // no lead byte is FF
  std::vector<unsigned> encodes(0x10000);
  for (unsigned codePoint = 0; codePoint < 0x10000; ++codePoint) {
    const std::string bytes = Encode(converter, codePoint);
    if (bytes.empty()) {
      encodes[codePoint] = kEncodesToNothing;
    } else if (bytes.size() == 1) {
      encodes[codePoint] = static_cast<unsigned char>(bytes[0]);
    } else if (bytes.size() == 2 && static_cast<unsigned char>(bytes[0]) >= 0x81) {
      encodes[codePoint] = static_cast<unsigned char>(bytes[0]) * 256u + static_cast<unsigned char>(bytes[1]);
    } else {
      std::fprintf(stderr, "U+%04X encodes to %zu bytes\n", codePoint, bytes.size());
      return 1;
    }
  }
  // Pairs of first and last code point.
  std::vector<unsigned> skippedAbove;
  for (unsigned codePoint = 0x10000; codePoint <= 0x10FFFF; ++codePoint) {
    const std::string bytes = Encode(converter, codePoint);
    if (bytes == "?") continue;
    if (!bytes.empty()) {
      std::fprintf(stderr, "U+%04X encodes to %zu bytes\n", codePoint, bytes.size());
      return 1;
    }
    if (!skippedAbove.empty() && skippedAbove.back() == codePoint - 1) {
      skippedAbove.back() = codePoint;
    } else {
      skippedAbove.push_back(codePoint);
      skippedAbove.push_back(codePoint);
    }
  }
  ucnv_close(converter);

  std::FILE* file = std::fopen(argv[1], "w");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(file,
               "// Generated by cp936/cp936_table_generator.cpp from ICU's windows-936-2000\n"
               "// converter; the tests check it against ICU. Do not edit.\n\n");
  WriteArray(file, "std::uint16_t", "kByteDecodes", byteDecodes);
  WriteArray(file, "std::uint16_t", "kPairDecodes", pairDecodes);
  std::fprintf(file, "inline constexpr std::uint16_t kEncodesToNothing = 0x%X;\n\n", kEncodesToNothing);
  WriteArray(file, "std::uint16_t", "kEncodes", encodes);
  WriteArray(file, "std::uint32_t", "kSkippedAbove", skippedAbove);
  return std::fclose(file) == 0 ? 0 : 1;
}
