// Start-up, the ways the program ends and their exit codes, and the fatal
// error report. Each test starts the program in a child process (a death
// test) and watches it from a timer there, the way a user would see it:
// the windows on the screen, the report's box, its button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "qt/startup.h"
#include "window_model/control_identities.h"

namespace uescape::qt_testing {
namespace {

QWidget* MainWindowOnScreen() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String(kMainWindowObjectName) && widget->isVisible()) return widget;
  }
  return nullptr;
}

QMessageBox* ReportOnScreen() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) return box;
  }
  return nullptr;
}

int ReportsOnScreen() {
  int reports = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) ++reports;
  }
  return reports;
}

// A control of the program's window, found by its name as a test from
// outside would find it.
template <class Widget>
Widget* ControlIn(QWidget* window, const ControlIdentity& identity) {
  return window->findChild<Widget*>(
      QString::fromUtf8(identity.name.data(), static_cast<qsizetype>(identity.name.size())));
}

// Puts 150,100 characters into the input box and clicks "转换", in a
// program whose allocations of 100,000 bytes or more are refused: the
// conversion runs out of memory. The text is put in as typing would: the
// program's own texts are not to be made here, where a refused allocation
// would report from inside the caller's timer. The click is queued: it does
// not return while the report shows.
void ClickOnTooMuchText(QWidget* window) {
  QString input;
  for (int line = 0; line < 1900; ++line) input += QString(78, u'A') + QStringLiteral("\n");
  ControlIn<QPlainTextEdit>(window, kInputBox)->setPlainText(input);
  QMetaObject::invokeMethod(ControlIn<QPushButton>(window, kConvertButton), "click", Qt::QueuedConnection);
}

// Runs `step` on the program's own thread every few milliseconds until it
// says it is done.
void Every10Milliseconds(std::function<bool()> step) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, step] {
    if (step()) timer->stop();
  });
  timer->start(10);
}

[[noreturn]] void RunTheProgram() {
  const int code = RunProgram(*qApp);
  std::fflush(nullptr);
  std::_Exit(code);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the child saw of the report: its box, and what a click of the
// convert button did while the box showed. Written to a file, read by the
// test after the child has ended.
std::string DescribeReportAndClose(QMessageBox& box, bool clickConvertMeanwhile, const std::string& file) {
  std::string seen;
  seen += "caption: " + box.windowTitle().toStdString() + "\n";
  seen += std::string("icon: ") + (box.icon() == QMessageBox::Critical ? "error" : "other") + "\n";
  seen += std::string("buttons: ") + (box.standardButtons() == QMessageBox::Ok ? "OK" : "other") + "\n";
  seen += std::string("owner: ") + (box.parentWidget() == nullptr ? "none" : "some") + "\n";
  seen += std::string("main window: ") + (MainWindowOnScreen() ? "shown" : "none") + "\n";
  if (clickConvertMeanwhile && MainWindowOnScreen() != nullptr) {
    QWidget* window = MainWindowOnScreen();
    auto* button = ControlIn<QPushButton>(window, kConvertButton);
    auto* output = ControlIn<QPlainTextEdit>(window, kOutputBox);
    auto* input = ControlIn<QPlainTextEdit>(window, kInputBox);
    seen += std::string("main window enabled: ") + (window->isEnabled() && button->isEnabled() ? "yes" : "no") + "\n";
    // A click that started a conversion would run out of memory again and
    // show a second report, whose own loop would keep the click from ever
    // returning: that is said, and the child ends, a moment later.
    QTimer::singleShot(1000, [seen, file] {
      if (ReportsOnScreen() < 2) return;
      std::ofstream(file, std::ios::binary)
          << seen << "a click while the report showed started a conversion: a second report\n";
      std::fflush(nullptr);
      std::_Exit(4);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    seen += "output after a click: " + std::to_string(output->toPlainText().size()) + " characters\n";
    seen += "input box: " + std::to_string(input->toPlainText().size()) + " characters\n";
    seen += "reports: " + std::to_string(ReportsOnScreen()) + "\n";
  }
  seen += "text: " + box.text().toStdString() + "\n";
  box.button(QMessageBox::Ok)->click();
  return seen;
}

// Once the report shows, writes what the child saw of it to `file`,
// closes it and says it is done; until then, not done.
bool DescribeReportOnceShown(const std::string& file, bool clickConvertMeanwhile) {
  QMessageBox* box = ReportOnScreen();
  if (box == nullptr) return false;
  const std::string seen = DescribeReportAndClose(*box, clickConvertMeanwhile, file);
  std::ofstream(file, std::ios::binary) << seen;
  return true;
}

// Where the child process describes what it saw, one file per test: CTest
// runs these tests as separate processes at the same time, and a shared
// file would be removed by one test's set-up while another reads it.
std::string ReportFileOfThisTest() {
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test.test_suite_name()) + "." + test.name();
  std::replace(name.begin(), name.end(), '/', '_');
  return ::testing::TempDir() + "uescape-qt-" + name + ".txt";
}

class Lifecycle : public ::testing::Test {
 protected:
  std::string report_;
  void SetUp() override {
    report_ = ReportFileOfThisTest();
    std::remove(report_.c_str());
  }
  void TearDown() override { std::remove(report_.c_str()); }
};

TEST_F(Lifecycle, EscEndsTheProcessWithExitCodeZero) {
  EXPECT_EXIT(
      {
        Every10Milliseconds([] {
          QWidget* window = MainWindowOnScreen();
          if (window == nullptr || QApplication::focusWidget() == nullptr) return false;
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
          return true;
        });
        RunTheProgram();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Lifecycle, ClosingTheWindowEndsTheProcessWithExitCodeZero) {
  EXPECT_EXIT(
      {
        Every10Milliseconds([] {
          QWidget* window = MainWindowOnScreen();
          if (window == nullptr) return false;
          window->close();  // what the close button and Alt+F4 ask for
          return true;
        });
        RunTheProgram();
      },
      ::testing::ExitedWithCode(0), "");
}

// Running out of memory during a conversion: the report names the bytes
// asked for, a click while it shows starts nothing, and closing it ends
// the process with -1.
TEST_F(Lifecycle, MemoryExhaustionReportsTheAllocationAndEndsWithMinusOne) {
  const std::string report = report_;
  EXPECT_EXIT(
      {
        setenv("UESCAPE_TEST_REFUSE_ALLOCATIONS_FROM", "100000", 1);
        bool clicked = false;
        Every10Milliseconds([report, clicked]() mutable {
          if (!clicked) {
            QWidget* window = MainWindowOnScreen();
            if (window == nullptr) return false;
            ClickOnTooMuchText(window);
            clicked = true;
            return false;
          }
          return DescribeReportOnceShown(report, true);
        });
        RunTheProgram();
      },
      ::testing::ExitedWithCode(255), "");
  const std::string seen = ReadFile(report_);
  const std::string head =
      "caption: 错误\nicon: error\nbuttons: OK\nowner: none\nmain window: shown\n"
      "main window enabled: yes\noutput after a click: 0 characters\n"
      "input box: 150100 characters\nreports: 1\n"
      "text: 运行时出错!\n\n错误信息：分配 ";
  const std::string tail = " 字节内存失败!\n\n0, 0\n\n";
  ASSERT_EQ(seen.rfind(head, 0), 0u) << seen;
  ASSERT_GT(seen.size(), head.size() + tail.size()) << seen;
  EXPECT_EQ(seen.substr(seen.size() - tail.size()), tail) << seen;
  EXPECT_GE(std::stoll(seen.substr(head.size())), 150000) << seen;
}

// While the report shows, the main window behind it takes keys as ever;
// Esc or Enter on the report closes it and ends the program with -1, and
// neither reaches the main window's keyboard rules.
class KeyOnTheReport : public Lifecycle, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(KeyOnTheReport, ClosesItAndEndsWithMinusOneWhileTheWindowTakesKeys) {
  const std::string report = report_;
  const Qt::Key key = GetParam();
  EXPECT_EXIT(
      {
        setenv("UESCAPE_TEST_REFUSE_ALLOCATIONS_FROM", "100000", 1);
        int step = 0;
        Every10Milliseconds([report, key, step]() mutable {
          QWidget* window = MainWindowOnScreen();
          if (step == 0) {
            if (window == nullptr) return false;
            ClickOnTooMuchText(window);
            step = 1;
            return false;
          }
          QMessageBox* box = ReportOnScreen();
          if (step == 1) {
            if (box == nullptr) return false;
            // Typed into the input box behind the report: it arrives.
            auto* input = ControlIn<QPlainTextEdit>(window, kInputBox);
            input->setPlainText(QString());
            input->setFocus();
            QTest::keyClicks(input, "typed");
            std::ofstream(report, std::ios::binary)
                << "input box: " << input->toPlainText().toStdString() << "\n";
            box->activateWindow();
            box->setFocus();
            QTest::keyClick(box, key);
            step = 2;
            return false;
          }
          // The report is still there a moment after the key: say so and
          // end, instead of waiting for the test's time-out.
          if (++step > 100) {
            std::ofstream(report, std::ios::app) << (box != nullptr ? "the report stayed\n" : "")
                                                 << (window == nullptr ? "the main window closed\n" : "");
            std::fflush(nullptr);
            std::_Exit(3);
          }
          return false;
        });
        RunTheProgram();
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(ReadFile(report_), "input box: typed\n");
}

INSTANTIATE_TEST_SUITE_P(EscAndEnter, KeyOnTheReport, ::testing::Values(Qt::Key_Escape, Qt::Key_Return),
                         [](const ::testing::TestParamInfo<Qt::Key>& info) {
                           return std::string(info.param == Qt::Key_Escape ? "Esc" : "Enter");
                         });

struct StartupFault {
  const char* fault;
  const char* text;  // as the box shows it: line breaks as LF
};

// Names the case in test listings, instead of the pointers' bytes.
void PrintTo(const StartupFault& fault, std::ostream* out) { *out << fault.fault; }

class StartupFailure : public Lifecycle, public ::testing::WithParamInterface<StartupFault> {};

TEST_P(StartupFailure, ShowsTheReportWithoutTheWindowAndEndsWithMinusOne) {
  const std::string report = report_;
  const char* fault = GetParam().fault;
  EXPECT_EXIT(
      {
        setenv("UESCAPE_TEST_STARTUP_FAULT", fault, 1);
        Every10Milliseconds([report] { return DescribeReportOnceShown(report, false); });
        RunTheProgram();
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(ReadFile(report_), std::string("caption: 错误\nicon: error\nbuttons: OK\nowner: none\n"
                                           "main window: none\ntext: ") + GetParam().text + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StartupFailure,
    ::testing::Values(
        StartupFault{"unreadable-description",
                     "运行时出错!\n\n错误信息：载入窗口模板数据段出错!\n\n0, 0\n"},
        StartupFault{"unknown-description",
                     "运行时出错!\n\n错误信息：载入启动窗口失败\n\n1375797249, 0\n未找到所指定的窗口\n"},
        StartupFault{"window-not-built",
                     "运行时出错!\n\n错误信息：载入启动窗口失败\n\n1375797249, 0\n\"\"\n\"\"\n"}),
    [](const ::testing::TestParamInfo<StartupFault>& info) {
      std::string name = info.param.fault;
      for (char& c : name) if (c == '-') c = '_';
      return name;
    });

}  // namespace
}  // namespace uescape::qt_testing
