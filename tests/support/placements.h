// Where the main window must open on the screens both front ends' tests
// use: centred on the whole screen, the division truncated, not clamped.
#pragma once

namespace uescape::testing {

struct Placement {
  int screenWidth;
  int screenHeight;
  int left;  // the outer top-left corner
  int top;
};

// The placement expected on a screen of the given size, or nullptr when
// the tests have none for it.
inline const Placement* PlacementOn(int screenWidth, int screenHeight) {
  static const Placement kPlacements[] = {
      {1920, 1080, 530, 162},
      {1366, 768, 253, 6},  // the lower edge at 761, below a 768-pixel screen's taskbar
      {800, 600, -30, -77},
  };
  for (const Placement& placement : kPlacements) {
    if (placement.screenWidth == screenWidth && placement.screenHeight == screenHeight) {
      return &placement;
    }
  }
  return nullptr;
}

}  // namespace uescape::testing
