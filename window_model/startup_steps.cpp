/*
 * Reads the main window's description and raises the fatal error reports for start-up failures.
 * Each report carries a message, the main description id, 0 and detail lines; the tests compare
 * the resulting text.
 */
#include "window_model/startup_steps.h"

#include <string>

#include "common/fatal_error_report.h"
#include "window_model/control_identities.h"
#include "window_model/startup_faults.h"

namespace uescape {

const WindowDescription& ReadMainWindowDescription() {
  if (startup_faults::DescriptionsUnreadable()) {
    ReportFatalError({"载入窗口模板数据段出错!", 0, 0, {}});
  }
  const WindowDescription* description =
      LookUpWindowDescription(startup_faults::DescriptionIdToAskFor(kMainWindowDescriptionId));
  if (description == nullptr) {
    ReportFatalError({"载入启动窗口失败", kMainWindowDescriptionId, 0, {"未找到所指定的窗口"}});
  }
  return *description;
}

void ReportWindowNotBuilt(const WindowDescription& description) {
  // The description's own tag, then its window unit's: both empty here.
  const UnitDescription* window = description.Window();
  // A description without a window unit still gives a tag, the empty one; here both quoted lines
  // come out as "\"\"".
  const std::string tag = window != nullptr ? std::string(window->tag) : std::string();
  ReportFatalError({"载入启动窗口失败", kMainWindowDescriptionId, 0,
                    {"\"" + tag + "\"", "\"" + tag + "\""}});
}

}  // namespace uescape
