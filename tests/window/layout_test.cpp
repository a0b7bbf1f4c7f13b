// Where the window opens and how it and its controls are made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/placements.h"
#include "tests/window/running_program.h"

namespace uescape::window_testing {
namespace {

// The expected top-left corner comes from a table keyed by the primary screen's size, so the check
// only means something on a screen the table lists; the outer size is compared as fixed numbers
// whatever the screen.
TEST(Layout, WindowIsCentredByTruncationWithoutClamping) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  const uescape::testing::Placement* expected = uescape::testing::PlacementOn(width, height);
  // Stops here rather than comparing against nothing when the table has no entry for this screen
  // size.
  ASSERT_NE(expected, nullptr) << "no expectation for a " << width << "x" << height << " screen";

  auto program = RunningProgram::Start();
  ASSERT_TRUE(program);
  RECT frame;
  // GetWindowRect gives the outer frame in screen coordinates, so left and top are where the
  // window opened and the differences are its outer width and height.
  GetWindowRect(program->window(), &frame);
  EXPECT_EQ(frame.left, expected->left);
  EXPECT_EQ(frame.top, expected->top);
  EXPECT_EQ(frame.right - frame.left, 860);
  EXPECT_EQ(frame.bottom - frame.top, 755);
}

// A run on a desktop whose taskbar takes part of the screen says which
// work area it set, so that the placement checks in it really see a work
// area smaller than the screen.
TEST(WorkArea, IsTheOneThisRunIsFor) {
  char expected[64] = {};
  // A zero return means the variable is unset and the run has no work area to check. The variable
  // holds "left,top,right,bottom", for example "0,0,1024,728" on a 1024x768 screen with a 40-pixel
  // taskbar at the bottom.
  if (GetEnvironmentVariableA("UESCAPE_EXPECT_WORK_AREA", expected, sizeof expected) == 0) {
    GTEST_SKIP() << "no work area asked for";
  }
  RECT area = {};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  // Built in the same comma-separated form as the variable, so the two compare as plain strings.
  const std::string actual = std::to_string(area.left) + "," + std::to_string(area.top) + "," +
                             std::to_string(area.right) + "," + std::to_string(area.bottom);
  EXPECT_EQ(actual, expected);
}

TEST(Layout, WindowStylesAndClass) {
  auto program = RunningProgram::Start();
  ASSERT_TRUE(program);
  const HWND window = program->window();
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  const LONG_PTR wanted = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // Every bit of wanted must be set; other style bits are allowed by this line.
  EXPECT_EQ(style & wanted, wanted);
  // No sizing border and no maximize box, so the user can neither resize nor maximize the window.
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  // Every extended style bit except WS_EX_WINDOWEDGE must be clear.
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  EXPECT_EQ(GetWindowTextLengthW(window), 0) << "the title is empty";
  EXPECT_EQ(GetMenu(window), nullptr);
  const ULONG_PTR classStyle = GetClassLongPtrW(window, GCL_STYLE);
  // Exact equality, so any extra class style fails as well.
  EXPECT_EQ(classStyle, static_cast<ULONG_PTR>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
  // Both read as zero: the class registers no background brush and no icon of its own.
  EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND), 0u);
  EXPECT_EQ(GetClassLongPtrW(window, GCLP_HICON), 0u);
}

TEST(Layout, ControlsTheirPlacesStylesAndCaption) {
  auto program = RunningProgram::Start();
  ASSERT_TRUE(program);
  struct Expected {
    int id;
    const wchar_t* className;
    RECT place;  // left, top, right, bottom in client coordinates
    LONG_PTR style;
    LONG_PTR exStyle;
  };
  const LONG_PTR box = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | ES_MULTILINE |
                       ES_AUTOVSCROLL | ES_WANTRETURN;
  const LONG_PTR button = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON |
                          BS_CENTER | BS_VCENTER | BS_MULTILINE;
  // Rectangles are in client coordinates; the button, for example, runs from x 232 to 312 and y 96
  // to 128, which makes it 80 by 32.
  const Expected controls[] = {
      {kInputBoxId, L"Edit", {8, 8, 308, 80}, box, WS_EX_CLIENTEDGE},
      {kButtonId, L"Button", {232, 96, 312, 128}, button, 0},
      {kOutputBoxId, L"Edit", {8, 136, 776, 664}, box, WS_EX_CLIENTEDGE},
  };
  POINT origin = {0, 0};
  // The client area's top-left corner in screen coordinates; subtracting it below turns each
  // control's screen rectangle into client coordinates.
  ClientToScreen(program->window(), &origin);
  for (const Expected& expected : controls) {
    const HWND control = program->control(expected.id);
    ASSERT_NE(control, nullptr) << expected.id;
    wchar_t name[32];
    GetClassNameW(control, name, 32);
    // Compared case-insensitively, so "EDIT" and "Edit" both match.
    EXPECT_EQ(lstrcmpiW(name, expected.className), 0) << expected.id;
    RECT place;
    GetWindowRect(control, &place);
    OffsetRect(&place, -origin.x, -origin.y);
    EXPECT_EQ(place.left, expected.place.left) << expected.id;
    EXPECT_EQ(place.top, expected.place.top) << expected.id;
    EXPECT_EQ(place.right, expected.place.right) << expected.id;
    EXPECT_EQ(place.bottom, expected.place.bottom) << expected.id;
    // Only the low 32 bits, the width of a window style, are compared; the extended style is
    // compared whole.
    EXPECT_EQ(GetWindowLongPtrW(control, GWL_STYLE) & 0xFFFFFFFF, expected.style) << expected.id;
    EXPECT_EQ(GetWindowLongPtrW(control, GWL_EXSTYLE), expected.exStyle) << expected.id;
  }
  // The button's caption, then both boxes must start empty.
  EXPECT_EQ(WindowText(program->control(kButtonId)), L"转换");
  EXPECT_EQ(program->Text(kInputBoxId), "");
  EXPECT_EQ(program->Text(kOutputBoxId), "");
  // No text limit of the program's own: the platform's maximum.
  EXPECT_GT(SendMessageW(program->control(kOutputBoxId), EM_GETLIMITTEXT, 0, 0), 0x10000);
}

// The executable carries the icon group the window takes its icons from,
// and a manifest that asks for common controls 6.0.0.0 and nothing else.
TEST(Resources, IconGroupAndManifest) {
  // Loaded as a data file, so the resources can be read without running any of the executable's
  // code.
  const HMODULE exe = LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr);
  const HRSRC group = FindResourceW(exe, L"DEFAULT_ICON", reinterpret_cast<LPCWSTR>(RT_GROUP_ICON));
  ASSERT_NE(group, nullptr);
  const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(exe, group)));
  ASSERT_NE(directory, nullptr);
  // GRPICONDIR: reserved, type, count; then 14-byte entries starting with
  // width and height (0 meaning 256).
  const WORD count = *reinterpret_cast<const WORD*>(directory + 4);
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    // Entry i starts after the 6-byte header at 14 bytes per entry, so the second entry (i = 1)
    // starts at byte 20.
    const BYTE* entry = directory + 6 + 14 * i;
    EXPECT_EQ(entry[0], entry[1]) << "square images";
    sizes.push_back(entry[0]);
  }
  // Exactly three images, in this order: 16, 32 and 48 pixels square.
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48}));
  // Checks that a 16x16 icon can actually be made from the group, not only that the directory
  // lists one.
  EXPECT_NE(LoadImageW(exe, L"DEFAULT_ICON", IMAGE_ICON, 16, 16, 0), nullptr);

  // The manifest is looked up as resource 1 of the manifest type.
  const HRSRC manifest = FindResourceW(exe, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_MANIFEST));
  ASSERT_NE(manifest, nullptr);
  // Sized by SizeofResource, so the text needs no terminating zero.
  const std::string text(static_cast<const char*>(LockResource(LoadResource(exe, manifest))),
                         SizeofResource(exe, manifest));
  EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
  // Plain substring searches: any of these words anywhere in the manifest fails the test.
  for (const char* absent : {"dpiAware", "requestedExecutionLevel", "trustInfo", "compatibility"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
  FreeLibrary(exe);
}

// The version resource names the product and carries the project's version.
TEST(Resources, VersionInformation) {
  const std::wstring program = ProgramPath();
  DWORD ignored = 0;
  // Zero means the file has no version resource, and the test stops there.
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, data.data()));
  auto value = [&](const wchar_t* name) {
    // Every string is looked up in this one StringFileInfo block; a name missing there, or present
    // with zero length, reads as an empty string.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), path.c_str(), &text, &length) || length == 0) return std::wstring();
    return std::wstring(static_cast<const wchar_t*>(text));
  };
  // The project's version text, turned into wide characters so it compares with the resource
  // strings.
  const std::wstring version = FromGbk(UESCAPE_VERSION_TEXT);
  EXPECT_EQ(value(L"ProductName"), L"UEscape");
  EXPECT_EQ(value(L"OriginalFilename"), L"UEscape.exe");
  EXPECT_EQ(value(L"FileVersion"), version);
  EXPECT_EQ(value(L"ProductVersion"), version);
  EXPECT_FALSE(value(L"FileDescription").empty());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // Rebuilds the first three parts of the fixed version, for example "1.2.3" from dwFileVersionMS
  // 0x00010002 and dwFileVersionLS 0x00030000; the fourth part, LOWORD of dwFileVersionLS, is
  // never compared with the text.
  const std::wstring numbers = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                               std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                               std::to_wstring(HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(numbers, version);
  // The fixed product version must equal the fixed file version in all four parts.
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
}

}  // namespace
}  // namespace uescape::window_testing
