// The fatal error report in the page: the box is the page's, and the
// program stops where it stands.
#pragma once

namespace uescape {

// From now on a fatal error shows the page's error box.
void InstallFatalErrorBox();

}  // namespace uescape
