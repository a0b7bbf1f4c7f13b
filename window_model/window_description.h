// The main window as data: its units, their places, flags and bindings.
// Start-up builds the window from this description; nothing about the
// window's make-up is written as layout code.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace uescape {

enum class UnitKind { kWindow, kEditBox, kButton };
enum class UnitEvent { kClick };
enum class Procedure { kConvertText };

struct EventBinding {
  UnitEvent event;
  Procedure procedure;
};

// Only the properties that differ between kinds; everything else of a
// window, an edit box or a button is the kind's default, applied by the
// builder. The defaults here are those of a unit that says nothing.
struct UnitDescription {
  std::int32_t id = 0;
  UnitKind kind = UnitKind::kWindow;
  std::string_view name = {};  // UTF-8
  int left = 0;
  int top = 0;
  int width = 0;   // outer size, border (and for the window, frame) included
  int height = 0;
  std::int32_t parent = 0;  // 0: none
  std::string_view tag = {};
  bool visible = true;
  bool disabled = false;
  bool stopsTab = false;
  int tabOrder = 0;
  std::vector<EventBinding> events = {};
  std::string_view caption = {};  // UTF-8; buttons only
};

struct WindowDescription {
  std::int32_t id = 0;
  std::vector<UnitDescription> units = {};  // the window first, then its controls

  const UnitDescription* Window() const;
};

// The built-in descriptions; nullptr when `id` names none.
const WindowDescription* LookUpWindowDescription(std::int32_t id);

}  // namespace uescape
