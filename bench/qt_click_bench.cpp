// Times a click of "转换" in the Qt window on long Chinese inputs against
// the floor that the boxes themselves set: putting the same final output
// text into the output box directly, shown at its end as a click shows
// it, and, where the click changes the input box's text, the normalised
// text into the input box once, which the user must see too. Both in the
// same run, on fresh windows, each timed up to the end of the painting
// that follows; the median of eleven tries of each, taking turns at going
// first.
//   qt_click_bench [CHARACTERS...]   (default 1000 4000 10000; QT_QPA_PLATFORM=offscreen)
#include <QApplication>

#include <algorithm>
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

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::vector<int> sizes = {1000, 4000, 10000};
  if (argc > 1) {
    sizes.clear();
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  }
  std::printf("%10s %7s %12s %10s %10s %8s  %s\n", "characters", "digits", "output bytes", "click s",
              "floor s", "ratio", "same text");
  int failures = 0;
  // Chinese text alone, which the normalisation leaves as it is, and the
  // same with a digit after every 50 characters, so that the click must
  // write the input box too.
  struct Run {
    int characters;
    bool digits;
  };
  std::vector<Run> runs;
  for (bool digits : {false, true}) {
    for (int characters : sizes) runs.push_back({characters, digits});
  }
  for (const auto& [characters, digits] : runs) {
    const std::string chinese =
        testing::ChineseText(static_cast<std::size_t>(characters), static_cast<unsigned>(characters));
    std::string input;
    for (std::size_t at = 0; at < chinese.size(); at += 2) {
      input += chinese.substr(at, 2);
      if (digits && (at / 2) % 50 == 49) input += '1';
    }
    testing::PlainTextBox expectedIn(input), expectedOut;
    ConvertText(expectedIn, expectedOut);
    const bool inputChanges = View(expectedIn.text()) != input;

    std::vector<double> clicks;
    std::vector<double> floors;
    std::string output;
    const QString normalised = GbkToUnicode(View(expectedIn.text()));
    const QString unicode = GbkToUnicode(View(expectedOut.text()));
    for (int attempt = 0; attempt < 11; ++attempt) {
      // Both windows made and shown before either is timed, and each
      // timed first in turn.
      qt_testing::OpenWindow open;
      open.SetText(kInputBox, input);
      qt_testing::OpenWindow floorWindow;
      floorWindow.SetText(kInputBox, input);
      QApplication::processEvents();
      const auto timeClick = [&] {
        const auto start = Clock::now();
        open.Click();
        QApplication::processEvents();
        clicks.push_back(Seconds(Clock::now() - start));
        output = open.Text(kOutputBox);
      };
      const auto timeFloor = [&] {
        const auto start = Clock::now();
        if (inputChanges) floorWindow.box(kInputBox)->setPlainText(normalised);
        floorWindow.box(kOutputBox)->setPlainText(unicode);
        floorWindow.box(kOutputBox)->moveCursor(QTextCursor::End);
        QApplication::processEvents();
        floors.push_back(Seconds(Clock::now() - start));
      };
      if (attempt % 2 == 0) {
        timeClick();
        timeFloor();
      } else {
        timeFloor();
        timeClick();
      }
    }
    const double click = Median(clicks);
    const double floor = Median(floors);

    const bool same = output == View(expectedOut.text());
    failures += same ? 0 : 1;
    std::printf("%10d %7s %12zu %10.4f %10.4f %8.2f  %s\n", characters, digits ? "yes" : "no",
                output.size(), click, floor, click / floor, same ? "yes" : "NO");
    std::fflush(stdout);
  }
  return failures == 0 ? 0 : 1;
}
