// What follows from the window description alone, the same for every
// front end: the order in which the controls are made, the Tab order and
// the first focus, what the window's keyboard rules do with a key, and
// which procedure a control's event runs.
#pragma once

#include <functional>
#include <vector>

#include "engine/text_box.h"
#include "window_model/control_identities.h"
#include "window_model/window_description.h"

namespace uescape {

using UnitList = std::vector<const UnitDescription*>;

// The controls in the order they are created: the reverse of their order
// in the description.
UnitList CreationOrder(const WindowDescription& description);

// The controls that take part in Tab navigation now: those that stop Tab
// and that the front end reports shown and enabled, smallest tab-order key
// first and, among equal keys, the unit listed later in the description
// first. Its first control is the one that gets the first focus.
UnitList TabOrder(const WindowDescription& description,
                  const std::function<bool(const UnitDescription&)>& shownAndEnabled);

// The control after `current` in `order` (backward: before it), wrapping
// around; from a control not in the order, the first (backward: the
// last). nullptr when the order is empty.
const UnitDescription* NextInTabOrder(const UnitList& order, const UnitDescription* current,
                                      bool forward);

// The window's keyboard rules, looked at before a key-down reaches its
// control.
enum class Key { kTab, kEnter, kEscape, kOther };
struct Modifiers {
  bool control = false;
  bool shift = false;
  bool alt = false;
};
enum class KeyAction {
  kReachesControl,  // the control gets the key (Enter: a box types a line break)
  kFocusNext,
  kFocusPrevious,
  kCloseWindow,
};
KeyAction KeyActionFor(Key key, Modifiers modifiers);

// Carries out the keyboard rules for a key-down with the front end's own
// calls: moveFocus(forward) and closeWindow(). False when the key is to
// reach its control.
template <class MoveFocus, class CloseWindow>
bool ApplyKeyRules(Key key, Modifiers modifiers, MoveFocus&& moveFocus, CloseWindow&& closeWindow) {
  switch (KeyActionFor(key, modifiers)) {
    case KeyAction::kFocusNext:
      moveFocus(true);
      return true;
    case KeyAction::kFocusPrevious:
      moveFocus(false);
      return true;
    case KeyAction::kCloseWindow:
      closeWindow();
      return true;
    case KeyAction::kReachesControl:
      break;
  }
  return false;
}

// The boxes that bound procedures work on, as a front end provides them.
class BoxProvider {
 public:
  virtual TextBox& Box(const ControlIdentity& box) = 0;

 protected:
  ~BoxProvider() = default;
};

// A front end's two boxes for the run of a bound procedure. The input
// box's writes are deferred: the conversion writes it eleven times with no
// event handled in between, so the box shows only the last write, put in
// once when the run ends.
template <class EditBox>
class ClickBoxes final : public BoxProvider {
 public:
  template <class Control>
  ClickBoxes(Control input, Control output)
      : input_(input, EditBox::Writes::kDeferred), output_(output) {}

  TextBox& Box(const ControlIdentity& box) override {
    return box.unitId == kInputBox.unitId ? static_cast<TextBox&>(input_) : output_;
  }

 private:
  EditBox input_;
  EditBox output_;
};

// Runs what `event` of `unit` is bound to, unless the event lock is held.
void RunBoundProcedures(const UnitDescription& unit, UnitEvent event, BoxProvider& boxes);

}  // namespace uescape
