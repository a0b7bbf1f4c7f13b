// Conversions by one click of "转换", as both front ends' window tests
// check them: the same input must leave the same bytes in both boxes.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace uescape::testing {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

struct ClickCase {
  const char* name;
  std::string input;           // code page 936
  std::string inputAfter;      // what the input box shows after the click
  std::string outputAppended;  // what the click adds to the output box
};

inline std::vector<ClickCase> ClickCases() {
  const std::string zhongWen = Bytes({0xD6, 0xD0, 0xCE, 0xC4});  // 中文
  const std::string numerals = Bytes({0xC1, 0xE3, 0xD2, 0xBB, 0xB6, 0xFE, 0xC8, 0xFD, 0xCB, 0xC4,
                                      0xCE, 0xE5, 0xC1, 0xF9, 0xC6, 0xDF, 0xB0, 0xCB, 0xBE, 0xC5});
  const std::string punctuated = zhongWen + Bytes({0xA3, 0xAC, 0xB2, 0xE2, 0xCA, 0xD4, 0xA1, 0xA3});
  return {
      {"empty", "", "", ""},
      {"digits", "0123456789", numerals,
       "\\u96F6\\u4E00\\u4E8C\\u4E09\\u56DB\\u4E94\\u516D\\u4E03\\u516B\\u4E5D"},
      {"capitals", "Hello", "hello", "\\u0068\\u00F0\\u006C\\u006C\\u00BA"},
      {"line breaks", "a\r\nb", "a\r\nb", "\\u00E2\\uFFFF\\u0062"},
      {"Chinese with fullwidth punctuation", punctuated, punctuated, "\\u4E2D\\u6587\\u6D4B\\u8BD5\\u3002"},
      {"euro sign at the end", Bytes({0x78, 0x80}), Bytes({0x78, 0x80}), "\\u0078\\u20AC"},
      {"euro sign then a capital", Bytes({0x80, 0x41}), Bytes({0x80, 0x61}), "\\u20AC\\u00E2"},
  };
}

}  // namespace uescape::testing
