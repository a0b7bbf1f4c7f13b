/*
 * Lists, for each child window of the window, the results of asking for its accessible object and
 * its name, with the name itself, and writes the lines to the file the environment names before
 * asking the window to close. EnumChildWindows hands the Report to AddControl through the LPARAM,
 * and AddControl adds one line for each control.
 */
#include "win32/accessible_names_report.h"

#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "win32/wide_text.h"

namespace uescape {
namespace {

struct Report {
  std::string lines;
};

BOOL CALLBACK AddControl(HWND control, LPARAM report) {
  IAccessible* accessible = nullptr;
  const HRESULT found = AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                   reinterpret_cast<void**>(&accessible));
  // Stays E_FAIL when no object was found, so the line still shows a failure for the name.
  HRESULT named = E_FAIL;
  std::string name;
  if (SUCCEEDED(found) && accessible != nullptr) {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    named = accessible->get_accName(self, &text);
    if (text != nullptr) {
      name = FromWide(std::wstring(text, SysStringLen(text)), CP_UTF8);
      SysFreeString(text);
    }
    accessible->Release();
  }
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%d\t%08lX\t%08lX\t", GetDlgCtrlID(control),
                static_cast<unsigned long>(found), static_cast<unsigned long>(named));
  reinterpret_cast<Report*>(report)->lines += numbers + name + "\n";
  // TRUE keeps the enumeration going, so every control gets a line even when its lookup fails.
  return TRUE;
}

}  // namespace

void ReportAccessibleNames(HWND window) {
  const char* path = std::getenv("UESCAPE_TEST_ACCESSIBLE_NAMES");
  if (path == nullptr) return;
  Report report;
  EnumChildWindows(window, AddControl, reinterpret_cast<LPARAM>(&report));
  if (std::FILE* file = std::fopen(path, "wb")) {
    std::fwrite(report.lines.data(), 1, report.lines.size(), file);
    std::fclose(file);
  }
  PostMessageW(window, WM_CLOSE, 0, 0);  // the run was for the report
}

}  // namespace uescape
