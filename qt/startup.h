// The life of the process around the main window, on Qt.
#pragma once

#include <QApplication>

namespace uescape {

// Start-up, the event loop and the end; returns the exit code.
int RunProgram(QApplication& application);

}  // namespace uescape
