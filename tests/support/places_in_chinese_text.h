// A form of bytes at every place of the first blocks of Chinese text, for
// the conversions' block tests: after none to two ASCII bytes and none to
// 44 characters of three bytes (so at every place of a 64-byte block's
// first three, whatever the block's first character), then nothing, or
// more Chinese text with an ASCII letter every three characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace uescape::testing {

// Calls check(text, at) with each text, `at` the place of the form in it.
template <class Check>
void ForEachPlaceInChineseText(std::string_view form, Check check) {
  const std::string zhong = "\xE4\xB8\xAD";
  for (const std::string& tail : {std::string(), zhong + zhong + zhong + "A"}) {
    for (std::size_t ascii = 0; ascii < 3; ++ascii) {
      for (std::size_t place = 0; place < 45; ++place) {
        std::string text(ascii, 'x');
        for (std::size_t i = 0; i < place; ++i) text += zhong;
        const std::size_t at = text.size();
        text += form;
        for (std::size_t i = 0; i < 45; ++i) text += tail;
        check(text, at);
      }
    }
  }
}

}  // namespace uescape::testing
