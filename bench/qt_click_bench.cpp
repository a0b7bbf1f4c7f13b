// Times a click of "转换" in the Qt window on long Chinese inputs against
// the floor that the output box itself sets: putting the same final output
// text into the box directly. Both in the same run, on fresh windows, each
// timed up to the end of the painting that follows.
//   qt_click_bench [CHARACTERS...]   (default 1000 4000 10000; QT_QPA_PLATFORM=offscreen)
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/convert_text.h"
#include "qt/gbk_codec.h"
#include "tests/qt/open_window.h"
#include "tests/support/plain_text_box.h"
#include "tests/support/sample_texts.h"

using namespace uescape;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::vector<int> sizes = {1000, 4000, 10000};
  if (argc > 1) {
    sizes.clear();
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  }
  std::printf("%10s %12s %10s %10s %8s  %s\n", "characters", "output bytes", "click s", "floor s",
              "ratio", "same text");
  int failures = 0;
  for (int characters : sizes) {
    const std::string input =
        testing::ChineseText(static_cast<std::size_t>(characters), static_cast<unsigned>(characters));
    testing::PlainTextBox expectedIn(input), expectedOut;
    ConvertText(expectedIn, expectedOut);

    qt_testing::OpenWindow open;
    open.SetText(kInputBox, input);
    QApplication::processEvents();
    const auto clickStart = Clock::now();
    open.Click();
    QApplication::processEvents();
    const double click = Seconds(Clock::now() - clickStart);
    const std::string output = open.Text(kOutputBox);

    qt_testing::OpenWindow floorWindow;
    const QString unicode = GbkToUnicode(output);
    const auto floorStart = Clock::now();
    floorWindow.box(kOutputBox)->setPlainText(unicode);
    QApplication::processEvents();
    const double floor = Seconds(Clock::now() - floorStart);

    const bool same = output == View(expectedOut.text());
    failures += same ? 0 : 1;
    std::printf("%10d %12zu %10.4f %10.4f %8.2f  %s\n", characters, output.size(), click, floor,
                click / floor, same ? "yes" : "NO");
    std::fflush(stdout);
  }
  return failures == 0 ? 0 : 1;
}
