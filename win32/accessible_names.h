// Names that screen readers announce for the window's boxes. An edit
// control takes its name from a label beside it, and the boxes have none:
// the names are given to the platform's accessibility layer instead, with
// nothing on the screen changed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct IAccPropServices;

namespace uescape {

class AccessibleNames {
 public:
  AccessibleNames() = default;
  ~AccessibleNames() { Clear(); }
  AccessibleNames(const AccessibleNames&) = delete;
  AccessibleNames& operator=(const AccessibleNames&) = delete;

  // Gives `control` its name. Without the accessibility layer (no COM on
  // the thread, no property service) the control keeps the platform's own
  // name: a screen reader is not something the program needs.
  void Name(HWND control, const std::wstring& name);
  // Takes the names back, while the controls still exist.
  void Clear();

 private:
  IAccPropServices* services_ = nullptr;
  std::vector<HWND> named_;
};

}  // namespace uescape
