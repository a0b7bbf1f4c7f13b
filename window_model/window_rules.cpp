/*
 * Derives from a window description the order controls are created in, the Tab order and how focus
 * steps through it, the key rules, and event dispatch. CreationOrder feeds TabOrder, whose result
 * NextInTabOrder walks.
 */
#include "window_model/window_rules.h"

#include <algorithm>

#include "engine/convert_text.h"
#include "common/event_lock.h"

namespace uescape {

UnitList CreationOrder(const WindowDescription& description) {
  UnitList order;
  // Walks the units backwards and drops the window itself; the pointers refer into the
  // description, so they stay valid only while it is alive and unchanged.
  for (auto unit = description.units.rbegin(); unit != description.units.rend(); ++unit) {
    if (unit->kind != UnitKind::kWindow) order.push_back(&*unit);
  }
  return order;
}

UnitList TabOrder(const WindowDescription& description,
                  const std::function<bool(const UnitDescription&)>& shownAndEnabled) {
  // Creation order lists later units first, so a stable sort by key keeps
  // that order among equal keys.
  UnitList order;
  for (const UnitDescription* unit : CreationOrder(description)) {
    if (unit->stopsTab && shownAndEnabled(*unit)) order.push_back(unit);
  }
  // With every key 0, as in the main window, the sort leaves creation order untouched.
  std::stable_sort(order.begin(), order.end(), [](const UnitDescription* a, const UnitDescription* b) {
    return a->tabOrder < b->tabOrder;
  });
  return order;
}

const UnitDescription* NextInTabOrder(const UnitList& order, const UnitDescription* current,
                                      bool forward) {
  if (order.empty()) return nullptr;
  const auto found = std::find(order.begin(), order.end(), current);
  // A current that is nullptr or not listed starts from an end.
  if (found == order.end()) return forward ? order.front() : order.back();
  const std::size_t at = static_cast<std::size_t>(found - order.begin());
  // Adding size before subtracting keeps the unsigned index from wrapping: with 3 controls at
  // index 0, backward gives (0+3-1)%3 = 2, the last.
  return order[forward ? (at + 1) % order.size() : (at + order.size() - 1) % order.size()];
}

KeyAction KeyActionFor(Key key, Modifiers modifiers) {
  const bool none = !modifiers.control && !modifiers.shift && !modifiers.alt;
  const bool shiftAlone = !modifiers.control && modifiers.shift && !modifiers.alt;
  if (key == Key::kTab && none) return KeyAction::kFocusNext;
  if (key == Key::kTab && shiftAlone) return KeyAction::kFocusPrevious;
  if (key == Key::kEscape && none) return KeyAction::kCloseWindow;
  // Enter reaches its control: a box types a line break, the button,
  // which is no default button, ignores it.
  return KeyAction::kReachesControl;
}

void RunBoundProcedures(const UnitDescription& unit, UnitEvent event, BoxProvider& boxes) {
  // While the event lock is held the event is dropped, not queued.
  if (EventLockHeld()) return;
  for (const EventBinding& binding : unit.events) {
    if (binding.event != event) continue;
    switch (binding.procedure) {
      case Procedure::kConvertText:
        ConvertText(boxes.Box(kInputBox), boxes.Box(kOutputBox));
        break;
    }
  }
}

}  // namespace uescape
