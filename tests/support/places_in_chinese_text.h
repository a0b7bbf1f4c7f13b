// A form of bytes at every place of the first blocks of a run of 64-byte
// blocks, for the conversions' block tests. A run starts at the first
// block that is not ASCII alone; its first block leaves a last character
// that runs past it to the next, and every later block starts 64 bytes
// after the one before. So the form comes:
//   - after none to two ASCII bytes and none to 44 characters of three
//     bytes, where the first block leaves its last character and the
//     characters before the form run past their blocks;
//   - after one such character and none to 190 ASCII bytes, which puts it
//     at every place of the run's first three blocks;
// then nothing, or more Chinese text with an ASCII letter every three
// characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace uescape::testing {

// Calls check(text, at) with each text, `at` the place of the form in it.
template <class Check>
void ForEachPlaceInChineseText(std::string_view form, Check check) {
  const std::string zhong = "\xE4\xB8\xAD";
  std::vector<std::string> befores;
  for (std::size_t ascii = 0; ascii < 3; ++ascii) {
    for (std::size_t characters = 0; characters < 45; ++characters) {
      std::string before(ascii, 'x');
      for (std::size_t i = 0; i < characters; ++i) before += zhong;
      befores.push_back(before);
    }
  }
  for (std::size_t ascii = 0; ascii <= 190; ++ascii) befores.push_back(zhong + std::string(ascii, 'x'));
  for (const std::string& tail : {std::string(), zhong + zhong + zhong + "A"}) {
    for (const std::string& before : befores) {
      std::string text = before;
      text += form;
      for (std::size_t i = 0; i < 45; ++i) text += tail;
      check(text, before.size());
    }
  }
}

}  // namespace uescape::testing
