#include "web/fatal_error_box_web.h"

#include <string>

#include "common/fatal_error_report.h"
#include "web/page_imports.h"

namespace uescape {
namespace {

[[noreturn]] void ShowBoxAndStop(const FatalError& error) {
  const std::string text = FatalErrorReportText(error);
  page::ShowFatalErrorBox(text.data(), text.size());
  // The page cannot wait for the box to close: it goes on with the box on
  // show, and the program's part ends here, leaving the call that failed
  // half done for good. The event lock, raised before the box showed, keeps
  // every later click from starting anything; when the box is closed, the
  // page ends the program with -1.
  __builtin_trap();
}

}  // namespace

void InstallFatalErrorBox() { SetFatalErrorSink(&ShowBoxAndStop); }

}  // namespace uescape
