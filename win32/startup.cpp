#include "win32/startup.h"

#include <objbase.h>

#include <memory>
#include <string>

#include "win32/fatal_error_box_win32.h"
#ifdef UESCAPE_TEST_HOOKS
#include "win32/accessible_names_report.h"
#endif
#include "win32/main_window.h"
#include "common/event_lock.h"
#include "window_model/startup_faults.h"
#include "window_model/startup_steps.h"

namespace uescape {

void EnterExecutableFolder() {
  // The Unicode path needs no care for two-byte characters whose second
  // byte looks like a backslash.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos) return;
  path.resize(slash);
  SetCurrentDirectoryW(path.c_str());  // failing is not an error: start-up goes on
}

namespace {

// COM on the program's thread, for the names screen readers announce; the
// program runs the same without it.
class ComOnThisThread {
 public:
  ComOnThisThread() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComOnThisThread() {
    if (initialised_) CoUninitialize();
  }
  ComOnThisThread(const ComOnThisThread&) = delete;
  ComOnThisThread& operator=(const ComOnThisThread&) = delete;

 private:
  bool initialised_;
};

}  // namespace

int RunProgram(HINSTANCE instance) {
  InstallFatalErrorBox();
  EnterExecutableFolder();
  const ComOnThisThread com;  // outlives the window

  HoldEventLock();  // no event procedure runs while the window is built
  const WindowDescription& description = ReadMainWindowDescription();
  std::unique_ptr<MainWindow> window =
      startup_faults::WindowNotBuilt() ? nullptr : MainWindow::Build(description, instance);
  if (window == nullptr) ReportWindowNotBuilt(description);
  ReleaseEventLock();
  window->Show();
#ifdef UESCAPE_TEST_HOOKS
  ReportAccessibleNames(window->handle());
#endif

  MSG message = {};
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (window->PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  HoldEventLock();  // the end has begun
  return static_cast<int>(message.wParam);
}

}  // namespace uescape
