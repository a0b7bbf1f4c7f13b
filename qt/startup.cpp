#include "qt/startup.h"

#include <QDir>

#include <memory>

#include "qt/fatal_error_box_qt.h"
#include "qt/main_window.h"
#include "common/event_lock.h"
#include "window_model/startup_faults.h"
#include "window_model/startup_steps.h"

namespace uescape {

int RunProgram(QApplication& application) {
  InstallFatalErrorBox();
  // Failing is not an error: start-up goes on.
  QDir::setCurrent(QCoreApplication::applicationDirPath());

  HoldEventLock();  // no event procedure runs while the window is built
  const WindowDescription& description = ReadMainWindowDescription();
  std::unique_ptr<MainWindow> window =
      startup_faults::WindowNotBuilt() ? nullptr : MainWindow::Build(description);
  if (window == nullptr) ReportWindowNotBuilt(description);
  ReleaseEventLock();
  window->Show();

  // Ends when the last window is closed: close button, Alt+F4 or Esc.
  const int code = application.exec();
  HoldEventLock();  // the end has begun
  return code;
}

}  // namespace uescape
