// The steps of start-up that are the same on every platform, with their
// fatal error reports.
#pragma once

#include "window_model/window_description.h"

namespace uescape {

// The built-in description of the main window. When the descriptions
// cannot be read, or hold no main window, the fatal error report says so
// and the program ends.
const WindowDescription& ReadMainWindowDescription();

// The fatal error report for a main window that could not be built from
// `description`.
[[noreturn]] void ReportWindowNotBuilt(const WindowDescription& description);

}  // namespace uescape
