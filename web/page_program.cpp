// The program in the page: start-up, the window built from its description
// with the page's controls, the keyboard rules, the click binding and the
// end, each a function the page's script calls when the browser tells it
// something. The script decides nothing of its own about the window.
#include <cstdint>
#include <string_view>

#include "common/event_lock.h"
#include "web/fatal_error_box_web.h"
#include "web/page_imports.h"
#include "web/web_edit_box.h"
#include "window_model/control_identities.h"
#include "window_model/startup_faults.h"
#include "window_model/startup_steps.h"
#include "window_model/window_rules.h"

#define UESCAPE_PAGE_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace uescape {
namespace {

const WindowDescription* g_description = nullptr;

const UnitDescription* UnitOf(std::int32_t unitId) {
  if (g_description == nullptr) return nullptr;
  for (const UnitDescription& unit : g_description->units) {
    if (unit.id == unitId && unit.kind != UnitKind::kWindow) return &unit;
  }
  return nullptr;
}

// False when the description holds no window.
bool BuildWindow(const WindowDescription& description) {
  const UnitDescription* window = description.Window();
  if (window == nullptr) return false;
  page::MakeWindow(window->width, window->height);
  for (const UnitDescription* unit : CreationOrder(description)) {
    const ControlIdentity* identity = FindControl(unit->id);
    const std::string_view accessibleName = identity != nullptr ? identity->accessibleName : unit->name;
    page::MakeControl(unit->kind == UnitKind::kButton ? 1 : 0, unit->id, unit->left, unit->top,
                      unit->width, unit->height, unit->name.data(), unit->name.size(),
                      unit->caption.data(), unit->caption.size(), accessibleName.data(),
                      accessibleName.size(), unit->disabled ? 1 : 0);
  }
  return true;
}

UnitList CurrentTabOrder() {
  return TabOrder(*g_description, [](const UnitDescription& unit) {
    return page::ControlShownAndEnabled(unit.id) != 0;
  });
}

void MoveFocus(bool forward) {
  const UnitDescription* next = NextInTabOrder(CurrentTabOrder(), UnitOf(page::FocusedControl()), forward);
  // A plain focus move: entering a box keeps its caret and selection.
  if (next != nullptr) page::FocusControl(next->id);
}

Key KeyOf(int key) {
  switch (key) {
    case 0:
      return Key::kTab;
    case 1:
      return Key::kEnter;
    case 2:
      return Key::kEscape;
    default:
      return Key::kOther;
  }
}

void FocusFirstControl() {
  if (g_description == nullptr) return;
  const UnitList order = CurrentTabOrder();
  if (!order.empty()) page::FocusControl(order.front()->id);
}

}  // namespace
}  // namespace uescape

using namespace uescape;

// Start-up: the window built from its description, then shown with the
// first focus.
UESCAPE_PAGE_EXPORT(uescape_start) void Start() {
  InstallFatalErrorBox();
  HoldEventLock();  // no event procedure runs while the window is built
  const WindowDescription& description = ReadMainWindowDescription();
  if (startup_faults::WindowNotBuilt() || !BuildWindow(description)) ReportWindowNotBuilt(description);
  g_description = &description;
  ReleaseEventLock();
  for (const UnitDescription* unit : CreationOrder(description)) {
    if (unit->visible) page::ShowControl(unit->id);
  }
  page::ShowWindow();
  FocusFirstControl();
}

// The page gives the window the focus and remembers no control that had it.
UESCAPE_PAGE_EXPORT(uescape_focus_first) void FocusFirst() { FocusFirstControl(); }

// A key-down meant for the window or one of its controls: `key` is 0 for
// Tab, 1 for Enter, 2 for Esc, 3 for any other key. Returns 1 when the
// window's rules took the key, which then must not reach the control.
UESCAPE_PAGE_EXPORT(uescape_key_down) int KeyDown(int key, int control, int shift, int alt) {
  if (g_description == nullptr) return 0;
  return ApplyKeyRules(
             KeyOf(key), Modifiers{.control = control != 0, .shift = shift != 0, .alt = alt != 0},
             [](bool forward) { MoveFocus(forward); }, [] { page::CloseWindow(); })
             ? 1
             : 0;
}

// A click of the control `unitId`.
UESCAPE_PAGE_EXPORT(uescape_click) void Click(std::int32_t unitId) {
  const UnitDescription* unit = UnitOf(unitId);
  if (unit == nullptr) return;
  ClickBoxes<WebEditBox> boxes(kInputBox.unitId, kOutputBox.unitId);
  RunBoundProcedures(*unit, UnitEvent::kClick, boxes);
}

// The window is gone: the end of the program has begun.
UESCAPE_PAGE_EXPORT(uescape_end) void End() {
  HoldEventLock();
  ReleaseRecycledTextMemory();
}
