// Only in the test build of the page: a box's text exactly as the program
// reads it, so that the tests can compare the page's code page 936 with the
// Qt program's byte for byte; and what the page's benchmark types and
// converts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/convert_text.h"
#include "engine/text.h"
#include "tests/support/plain_text_box.h"
#include "tests/support/sample_texts.h"
#include "cp936/cp936_codec.h"
#include "web/web_edit_box.h"

namespace {
uescape::Text g_boxText;
uescape::Text g_chineseText;
std::string g_benchmarkText;
}  // namespace

extern "C" __attribute__((export_name("uescape_test_box_text"))) const char* TestBoxText(std::int32_t unitId) {
  g_boxText = uescape::WebEditBox(unitId).GetText();
  return g_boxText.data();
}

extern "C" __attribute__((export_name("uescape_test_box_text_length"))) std::size_t TestBoxTextLength() {
  return g_boxText.size();
}

// The Chinese text the other front ends' click benchmarks type (seeded
// with its length), as UTF-8 for the input box.
extern "C" __attribute__((export_name("uescape_test_chinese_text"))) const char* TestChineseText(int characters) {
  const std::string text =
      uescape::testing::ChineseText(static_cast<std::size_t>(characters), static_cast<unsigned>(characters));
  g_chineseText = uescape::DecodeToBoxText(text);
  return g_chineseText.data();
}

extern "C" __attribute__((export_name("uescape_test_chinese_text_length"))) std::size_t TestChineseTextLength() {
  return g_chineseText.size();
}

// The conversion alone, on the mixed text the native benchmark converts
// (the same generator and seeds), between the same boxes in memory: the
// page's benchmark times it beside the native program's. 1 MiB (seed 936)
// or 10 MiB (seed 10), as there.
extern "C" __attribute__((export_name("uescape_test_prepare_mixed_text"))) std::size_t TestPrepareMixedText(
    int mebibytes) {
  g_benchmarkText = uescape::testing::MixedGbkText(static_cast<std::size_t>(mebibytes) << 20, mebibytes == 1 ? 936 : 10);
  return g_benchmarkText.size();
}

// One conversion of the prepared text; the length of the output.
extern "C" __attribute__((export_name("uescape_test_convert_prepared"))) std::size_t TestConvertPrepared() {
  uescape::testing::PlainTextBox input(g_benchmarkText), output;
  uescape::ConvertText(input, output);
  return output.text().size();
}
