// A main window built and shown in the test's own process, and the
// boxes and button in it reached as a user would: real mouse and key
// events, the boxes read and written as the program reads and writes them.
#pragma once

#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>
#include <string>

#include "qt/main_window.h"
#include "window_model/control_identities.h"

namespace uescape::qt_testing {

class OpenWindow {
 public:
  // Builds the main window from the built-in description and shows it.
  OpenWindow();
  ~OpenWindow();

  MainWindow& window() const { return *window_; }
  QPlainTextEdit* box(const ControlIdentity& identity) const;
  QPushButton* button() const;

  // A box's whole text as code page 936 bytes, line breaks as CR LF.
  std::string Text(const ControlIdentity& box) const;
  void SetText(const ControlIdentity& box, const std::string& gbk) const;
  // A left-button click on "转换".
  void Click() const;
  QWidget* Focus() const;

 private:
  std::unique_ptr<MainWindow> window_;
};

}  // namespace uescape::qt_testing
