// Test build only: what the platform's accessibility layer answers, from
// inside the program, for each control of the window.
#pragma once

#include <windows.h>

namespace uescape {

// Where UESCAPE_TEST_ACCESSIBLE_NAMES names a file, writes to it one line
// for each control: its identifier, the result of asking for its
// accessible object and then its name (as hexadecimal HRESULTs), and the
// name in UTF-8, separated by tabs; then closes the window.
void ReportAccessibleNames(HWND window);

}  // namespace uescape
