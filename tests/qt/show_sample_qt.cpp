// Opens the window, converts a sample text in it, prints the two boxes'
// texts and saves a picture of the window: what the README's open command
// shows where there is no display to use the window on.
//   show_sample_qt SCREENSHOT.png   (QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QPixmap>

#include <cstdio>

#include "qt/gbk_codec.h"
#include "tests/qt/open_window.h"

using namespace uescape;

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: show_sample_qt SCREENSHOT.png\n");
    return 2;
  }
  qt_testing::OpenWindow open;
  const QString sample = QStringLiteral("你好，世界！UEscape 2026\n转换成 Unicode 转义");
  open.box(kInputBox)->setPlainText(sample);
  open.Click();
  std::printf("input box before:  %s\n", sample.toStdString().c_str());
  std::printf("input box after:   %s\n", open.box(kInputBox)->toPlainText().toStdString().c_str());
  std::printf("output box:        %s\n", open.Text(kOutputBox).c_str());
  QApplication::processEvents();
  const bool saved = open.window().grab().save(QString::fromLocal8Bit(argv[1]));
  std::printf("screenshot: %s\n", saved ? argv[1] : "(not saved)");
  return saved ? 0 : 1;
}
