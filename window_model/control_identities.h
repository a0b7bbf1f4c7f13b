// Who is who in the main window. The window description, both front ends'
// builders, the click binding and the test drivers all find the window and
// its controls through these names; none of them is written anywhere else.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace uescape {

struct ControlIdentity {
  std::int32_t unitId;    // the unit's identifier in the window description
  std::string_view name;  // the unit's name (UTF-8); the Qt widget's object name
  int win32Id;            // the Win32 control identifier
  // What a screen reader calls the control (UTF-8), the same in every
  // front end: the unit names are identifiers no one should hear, and the
  // boxes have no visible label of their own.
  std::string_view accessibleName;
};

// The description as a whole, by which start-up asks for the main window.
inline constexpr std::int32_t kMainWindowDescriptionId = 1375797249;
inline constexpr std::int32_t kMainWindowUnitId = 1;

inline constexpr ControlIdentity kOutputBox = {2, "编辑框2", 120, "输出"};
inline constexpr ControlIdentity kConvertButton = {3, "按钮1", 110, "转换"};
inline constexpr ControlIdentity kInputBox = {4, "编辑框1", 100, "输入"};

// In the order of the description.
inline constexpr std::array<ControlIdentity, 3> kControls = {kOutputBox, kConvertButton, kInputBox};

// The main window's Win32 class name, and its Qt object name.
inline constexpr wchar_t kMainWindowClassName[] = L"UEscapeMainWindow";
inline constexpr char kMainWindowObjectName[] = "UEscapeMainWindow";

// The identity of the control described by unit `unitId`, or nullptr.
constexpr const ControlIdentity* FindControl(std::int32_t unitId) {
  for (const ControlIdentity& control : kControls) {
    if (control.unitId == unitId) return &control;
  }
  return nullptr;
}

}  // namespace uescape
