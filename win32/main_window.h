// The main window: built from its description, it owns the two boxes and
// the button, keeps the focus rules and looks at key-downs before they are
// dispatched.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "win32/accessible_names.h"
#include "win32/edit_box.h"
#include "window_model/window_description.h"
#include "window_model/window_rules.h"

namespace uescape {

class MainWindow {
 public:
  // Builds the window and its controls from `description`, hidden.
  // Returns nullptr when the description holds no window or the window
  // cannot be made.
  static std::unique_ptr<MainWindow> Build(const WindowDescription& description,
                                           HINSTANCE instance);
  ~MainWindow();

  // Shows the controls, then the window (which activates it).
  void Show();
  HWND handle() const { return window_; }

  // The window's look at a message before it is dispatched: true when the
  // keyboard rules consumed it (Tab, Shift+Tab, Esc).
  bool PreTranslate(const MSG& message);

 private:
  struct Control {
    const UnitDescription* unit;
    HWND handle;
  };

  MainWindow(const WindowDescription& description) : description_(description) {}

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  bool CreateControls(HINSTANCE instance);
  void Paint();
  HWND HandleOf(const UnitDescription* unit) const;
  const UnitDescription* UnitOf(HWND handle) const;
  UnitList CurrentTabOrder() const;
  void FocusFirstOrRemembered();
  void MoveFocus(bool forward);
  void RunBinding(const Control& control, UnitEvent event);

  const WindowDescription& description_;
  HWND window_ = nullptr;
  std::vector<Control> controls_;
  AccessibleNames names_;
  HWND rememberedFocus_ = nullptr;
};

}  // namespace uescape
