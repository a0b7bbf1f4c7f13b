/*
 * Builds the main window and its child controls from a window description, and runs its messages
 * through one window procedure. Build registers the class and creates the window with the object
 * as creation parameter; WindowProc stores that pointer at WM_NCCREATE so later messages reach
 * Handle. CreateControls then makes an EDIT or BUTTON child per described unit and records each
 * unit and handle pair in controls_, which the focus and click code search. The message loop
 * offers key-downs to PreTranslate before dispatch, and focus is remembered on deactivation and
 * given back on WM_SETFOCUS.
 */
#include "win32/main_window.h"

#include <algorithm>

#include "win32/wide_text.h"
#include "window_model/control_identities.h"
#include "window_model/window_rules.h"

namespace uescape {
namespace {

constexpr const wchar_t* kWindowClass = kMainWindowClassName;
// No WS_THICKFRAME or WS_MAXIMIZEBOX: the window can be moved and minimised but not resized by
// dragging or maximised.
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// ES_WANTRETURN makes Enter insert a line break in the multiline boxes; ES_AUTOVSCROLL scrolls
// them as the text passes the bottom.
constexpr DWORD kEditStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | ES_MULTILINE |
                             ES_AUTOVSCROLL | ES_WANTRETURN;
// BS_MULTILINE lets a caption wrap when it is wider than the button.
constexpr DWORD kButtonStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON |
                               BS_CENTER | BS_VCENTER | BS_MULTILINE;

// Returns true without registering when the class already exists for this instance, so a second
// Build does not fail on the duplicate; RegisterClassW returns 0 on failure.
bool RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSW existing;
  if (GetClassInfoW(instance, kWindowClass, &existing)) return true;
  WNDCLASSW windowClass = {};
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hIcon = nullptr;
  windowClass.hbrBackground = nullptr;  // the window paints its own background
  windowClass.lpszClassName = kWindowClass;
  return RegisterClassW(&windowClass) != 0;
}

// Loads the DEFAULT_ICON resource at the given pixel size, so each icon slot gets an image drawn
// for its own size rather than a scaled one.
HICON LoadDefaultIcon(HINSTANCE instance, int size) {
  return static_cast<HICON>(LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON, size, size, 0));
}

// Only Tab, Enter and Escape are told apart; every other virtual key becomes Key::kOther, which
// the key rules pass on to the control.
Key KeyOf(WPARAM virtualKey) {
  switch (virtualKey) {
    case VK_TAB:
      return Key::kTab;
    case VK_RETURN:
      return Key::kEnter;
    case VK_ESCAPE:
      return Key::kEscape;
    default:
      return Key::kOther;
  }
}

// GetKeyState gives the state as of the message now being handled, with the high bit set, hence a
// negative value, while the key is down.
Modifiers HeldModifiers() {
  return {.control = GetKeyState(VK_CONTROL) < 0,
          .shift = GetKeyState(VK_SHIFT) < 0,
          .alt = GetKeyState(VK_MENU) < 0};
}

}  // namespace

std::unique_ptr<MainWindow> MainWindow::Build(const WindowDescription& description,
                                              HINSTANCE instance) {
  // Window() is the description's window unit; without it, or without the class, there is nothing
  // to build.
  const UnitDescription* unit = description.Window();
  if (unit == nullptr || !RegisterWindowClass(instance, &MainWindow::WindowProc)) return nullptr;
  // The constructor is private, hence new rather than make_unique.
  std::unique_ptr<MainWindow> window(new MainWindow(description));

  // Centred on the primary screen, work area and screen edges not
  // considered: the position may lie partly off the screen.
  const int width = unit->width;
  const int height = unit->height;
  // On a 1920×1080 screen an 860×755 window gets left (1920-860)/2 = 530 and top (1080-755)/2 =
  // 162; on an 800×600 screen both are negative, -30 and -77.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // window.get() travels as the creation parameter and is picked up by WindowProc at WM_NCCREATE;
  // the messages sent from here on reach Handle through it.
  window->window_ = CreateWindowExW(0, kWindowClass, L"", kWindowStyle, left, top, width, height,
                                    nullptr, nullptr, instance, window.get());
  if (window->window_ == nullptr) return nullptr;
  RECT frame;
  GetWindowRect(window->window_, &frame);
  // The first WM_GETMINMAXINFO arrives before WM_NCCREATE, when no object is attached, so the
  // system's own cap may have shrunk the window; moving it again goes through Handle, which lifts
  // the cap.
  if (frame.right - frame.left != width || frame.bottom - frame.top != height) {
    MoveWindow(window->window_, left, top, width, height, FALSE);
  }

  SendMessageW(window->window_, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(LoadDefaultIcon(instance, 32)));
  SendMessageW(window->window_, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(LoadDefaultIcon(instance, 16)));
  SendMessageW(window->window_, WM_SETFONT,
               reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);

  // On failure the unique_ptr is dropped and the destructor destroys the window, and with it any
  // controls already made.
  if (!window->CreateControls(instance)) return nullptr;
  return window;
}

MainWindow::~MainWindow() {
  // Clearing GWLP_USERDATA first sends the messages of DestroyWindow to DefWindowProcW, so Handle
  // does not run on an object being destroyed and no quit message is posted.
  if (window_ != nullptr && IsWindow(window_)) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

bool MainWindow::CreateControls(HINSTANCE instance) {
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // Controls are made in CreationOrder; a unit without a control identity, or a failed creation,
  // stops the whole build.
  for (const UnitDescription* unit : CreationOrder(description_)) {
    const ControlIdentity* identity = FindControl(unit->id);
    if (identity == nullptr) return false;
    const int id = identity->win32Id;
    // Every unit that is not an edit box is made as a push button.
    const bool box = unit->kind == UnitKind::kEditBox;
    // Captions are UTF-8 in the description, unlike the code page 936 text of the boxes.
    const std::wstring caption = ToWide(unit->caption, CP_UTF8);
    const HWND control = CreateWindowExW(
        box ? WS_EX_CLIENTEDGE : 0, box ? L"EDIT" : L"BUTTON", caption.c_str(),
        box ? kEditStyle : kButtonStyle, unit->left, unit->top, unit->width, unit->height,
        window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (control == nullptr) return false;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (box) {
      // The button is announced by its caption.
      names_.Name(control, ToWide(identity->accessibleName, CP_UTF8));
      // A limit of 0 raises the box's text limit to the largest the control allows.
      SendMessageW(control, EM_LIMITTEXT, 0, 0);
      // Caret at the start and scrolled into view, so a new box shows its top.
      SendMessageW(control, EM_SETSEL, 0, 0);
      SendMessageW(control, EM_SCROLLCARET, 0, 0);
    }
    if (unit->disabled) EnableWindow(control, FALSE);
    // controls_ keeps creation order, which Show and the lookups walk.
    controls_.push_back({unit, control});
  }
  return true;
}

void MainWindow::Show() {
  for (const Control& control : controls_) {
    // SW_SHOWNA shows each visible control without activating it; the window is shown last, and
    // its activation brings WM_SETFOCUS and so the first focus.
    if (control.unit->visible) ShowWindow(control.handle, SW_SHOWNA);
  }
  ShowWindow(window_, SW_SHOW);
}

// Linear searches over the few controls; both return nullptr for a unit or handle that is not one
// of them, such as the main window itself.
HWND MainWindow::HandleOf(const UnitDescription* unit) const {
  for (const Control& control : controls_) {
    if (control.unit == unit) return control.handle;
  }
  return nullptr;
}

const UnitDescription* MainWindow::UnitOf(HWND handle) const {
  for (const Control& control : controls_) {
    if (control.handle == handle) return control.unit;
  }
  return nullptr;
}

UnitList MainWindow::CurrentTabOrder() const {
  // Only units whose control exists and is both visible and enabled take part; TabOrder then
  // applies the description's keys and Tab stops.
  return TabOrder(description_, [this](const UnitDescription& unit) {
    const HWND handle = HandleOf(&unit);
    return handle != nullptr && IsWindowVisible(handle) && IsWindowEnabled(handle);
  });
}

void MainWindow::FocusFirstOrRemembered() {
  // The remembered handle is checked again, since the control may have been destroyed since
  // deactivation and its handle may now name some other window.
  if (rememberedFocus_ != nullptr && IsWindow(rememberedFocus_) &&
      IsChild(window_, rememberedFocus_)) {
    SetFocus(rememberedFocus_);
    return;
  }
  const UnitList order = CurrentTabOrder();
  // With nothing remembered, the first unit in tab order gets focus; an empty order leaves focus
  // on the main window.
  if (!order.empty()) SetFocus(HandleOf(order.front()));
}

void MainWindow::MoveFocus(bool forward) {
  // When focus is on no known control, UnitOf gives nullptr and NextInTabOrder returns the first
  // unit going forward and the last going backward; a nullptr result leaves focus where it is.
  const UnitDescription* next = NextInTabOrder(CurrentTabOrder(), UnitOf(GetFocus()), forward);
  if (next != nullptr) SetFocus(HandleOf(next));
}

bool MainWindow::PreTranslate(const MSG& message) {
  // Alt combinations arrive as WM_SYSKEYDOWN, so both kinds are looked at; key-ups and all other
  // messages go on to dispatch.
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  // Key-downs for other windows are left alone; of the callbacks below, the first moves focus for
  // Tab and Shift+Tab, and the second sends WM_CLOSE for Esc, whose default handling destroys the
  // window.
  if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
  // Enter and every other key the rules leave alone reach their control.
  return ApplyKeyRules(
      KeyOf(message.wParam), HeldModifiers(), [this](bool forward) { MoveFocus(forward); },
      [this] { SendMessageW(window_, WM_CLOSE, 0, 0); });
}

void MainWindow::RunBinding(const Control& control, UnitEvent event) {
  // The two boxes are looked up by Win32 id on each click, so the bound procedures see whatever
  // the controls hold at that moment.
  ClickBoxes<EditBox> boxes(GetDlgItem(window_, kInputBox.win32Id),
                            GetDlgItem(window_, kOutputBox.win32Id));
  RunBoundProcedures(*control.unit, event, boxes);
}

void MainWindow::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window_, &paint);
  // Read at every paint, so a change of the system colours shows at once.
  const HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  // Only the invalid area is filled, and the brush is deleted at once, so each paint creates and
  // frees exactly one brush.
  FillRect(dc, &paint.rcPaint, face);
  DeleteObject(face);
  EndPaint(window_, &paint);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
  // WM_NCCREATE carries lpCreateParams; storing the pointer here lets every later message find the
  // object.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* self = static_cast<MainWindow*>(create->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE, and any after WM_DESTROY or the destructor clears the pointer, go
  // to the default procedure.
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills the whole invalid area
    case WM_PAINT:
      Paint();
      return 0;
    // Black text on white whatever the system colours are; the stock brush belongs to the system
    // and is never deleted.
    case WM_CTLCOLOREDIT: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, RGB(255, 255, 255));
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    case WM_SETFOCUS:
      FocusFirstOrRemembered();
      return 0;
    case WM_ACTIVATE:
      // On deactivation the focused child is remembered, so WM_SETFOCUS on reactivation gives it
      // back; the default procedure still runs for its own activation handling.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus)) rememberedFocus_ = focus;
      }
      return DefWindowProcW(window_, message, wParam, lParam);
    case WM_COMMAND:
      // Every BN_CLICKED is treated as handled, whether or not lParam is one of the controls; a
      // matching control runs its click bindings.
      if (HIWORD(wParam) == BN_CLICKED) {
        for (const Control& control : controls_) {
          if (control.handle == reinterpret_cast<HWND>(lParam)) RunBinding(control, UnitEvent::kClick);
        }
        return 0;
      }
      break;
    case WM_GETMINMAXINFO: {
      // The system would cap the window at the screen's size plus its frame;
      // the window keeps its own size on a small screen, partly off it.
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      const UnitDescription* unit = description_.Window();
      // std::max only raises the cap, to at least 860×755 for this description, and leaves a
      // larger cap as it is.
      limits->ptMaxTrackSize.x = std::max<LONG>(limits->ptMaxTrackSize.x, unit->width);
      limits->ptMaxTrackSize.y = std::max<LONG>(limits->ptMaxTrackSize.y, unit->height);
      return 0;
    }
    case WM_QUERYENDSESSION:
      // Agrees to the end of the session without asking.
      return TRUE;
    case WM_DESTROY:
      names_.Clear();  // the controls are destroyed after the window
      // With the pointer cleared and window_ null, later messages go to DefWindowProcW and the
      // destructor has nothing left to destroy; PostQuitMessage(0) makes GetMessageW return 0,
      // ending the loop with exit code 0.
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace uescape
