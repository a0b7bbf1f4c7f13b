// The fatal error report as a Qt desktop shows it: a message box with no
// owner, the caption "错误", the error icon and OK; closing it ends the
// process with exit code -1 (255 as an exit status).
#pragma once

namespace uescape {

void InstallFatalErrorBox();

}  // namespace uescape
