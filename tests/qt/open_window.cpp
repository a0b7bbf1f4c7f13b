/*
 * Builds the main window from the description looked up by its id and shows it, then waits until
 * it is the active window, so that keys and focus reach it as they would reach a user's. If the
 * window never becomes active, only a line goes to stderr; the test still runs and fails on its
 * own checks. Text and SetText pass through a QtEditBox rather than the widget's own text calls,
 * so tests see the bytes the program sees.
 */
#include "tests/qt/open_window.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

#include "qt/qt_edit_box.h"
#include "window_model/window_description.h"

namespace uescape::qt_testing {

OpenWindow::OpenWindow()
    : window_(MainWindow::Build(*LookUpWindowDescription(kMainWindowDescriptionId))) {
  window_->Show();
  // Keys and focus go where a user's would only once the window is active.
  if (!QTest::qWaitForWindowActive(&*window_)) {
    std::fprintf(stderr, "the main window did not become the active window\n");
  }
}

// Closing and then processing events lets the window's close run before the unique_ptr deletes it
// and before a later test opens another window.
OpenWindow::~OpenWindow() {
  window_->close();
  QApplication::processEvents();
}

QPlainTextEdit* OpenWindow::box(const ControlIdentity& identity) const {
  // The cast is unchecked. It assumes the identity names one of the two boxes.
  return static_cast<QPlainTextEdit*>(window_->Control(identity));
}

QPushButton* OpenWindow::button() const {
  return static_cast<QPushButton*>(window_->Control(kConvertButton));
}

std::string OpenWindow::Text(const ControlIdentity& identity) const {
  QtEditBox box(this->box(identity));
  const uescape::Text text = box.GetText();
  return std::string(text.data(), text.size());
}

void OpenWindow::SetText(const ControlIdentity& identity, const std::string& gbk) const {
  QtEditBox box(this->box(identity));
  box.SetText(uescape::Text(gbk.data(), gbk.size()));
}

void OpenWindow::Click() const { QTest::mouseClick(button(), Qt::LeftButton); }

QWidget* OpenWindow::Focus() const { return QApplication::focusWidget(); }

}  // namespace uescape::qt_testing
