/*
 * Holds the one built-in window description as constant data, which callers find by id, and finds
 * its window unit. Only the Convert button binds an event: its click runs the text conversion.
 */
#include "window_model/window_description.h"

#include "window_model/control_identities.h"

namespace uescape {
namespace {

// No unit sets tabOrder, so the Tab order follows the reverse of this listing: input box, Convert
// button, output box.
const WindowDescription kMainWindow = {
    .id = kMainWindowDescriptionId,
    .units = {
        // Its left and top are not used: the window opens centred on the screen.
        {.id = kMainWindowUnitId, .kind = UnitKind::kWindow,
         .left = 50, .top = 50, .width = 860, .height = 755},
        {.id = kOutputBox.unitId, .kind = UnitKind::kEditBox, .name = kOutputBox.name,
         .left = 8, .top = 136, .width = 768, .height = 528,
         .parent = kMainWindowUnitId, .stopsTab = true},
        {.id = kConvertButton.unitId, .kind = UnitKind::kButton, .name = kConvertButton.name,
         .left = 232, .top = 96, .width = 80, .height = 32,
         .parent = kMainWindowUnitId, .stopsTab = true,
         .events = {{UnitEvent::kClick, Procedure::kConvertText}},
         .caption = "转换"},
        {.id = kInputBox.unitId, .kind = UnitKind::kEditBox, .name = kInputBox.name,
         .left = 8, .top = 8, .width = 300, .height = 72,
         .parent = kMainWindowUnitId, .stopsTab = true},
    },
};

}  // namespace

// Returns the first window-kind unit, or nullptr when none is listed; here that is the first
// entry.
const UnitDescription* WindowDescription::Window() const {
  for (const UnitDescription& unit : units) {
    if (unit.kind == UnitKind::kWindow) return &unit;
  }
  return nullptr;
}

const WindowDescription* LookUpWindowDescription(std::int32_t id) {
  return id == kMainWindow.id ? &kMainWindow : nullptr;
}

}  // namespace uescape
