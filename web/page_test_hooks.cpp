// Only in the test build of the page: a box's text exactly as the program
// reads it, so that the tests can compare the page's code page 936 with the
// Qt program's byte for byte.
#include <cstddef>
#include <cstdint>

#include "engine/text.h"
#include "web/web_edit_box.h"

namespace {
uescape::Text g_boxText;
}  // namespace

extern "C" __attribute__((export_name("uescape_test_box_text"))) const char* TestBoxText(std::int32_t unitId) {
  g_boxText = uescape::WebEditBox(unitId).GetText();
  return g_boxText.data();
}

extern "C" __attribute__((export_name("uescape_test_box_text_length"))) std::size_t TestBoxTextLength() {
  return g_boxText.size();
}
