/*
 * Starts the program under test as a child process and drives it from outside, through
 * cross-process window messages and synthesized keyboard and mouse input. RunningProgram::Start
 * builds the child's environment from the driver's own plus the test's additions and retries
 * process creation. Unless told not to, it then waits for a visible top-level window of the main
 * window class, and that handle anchors control(), threadId(), Focus() and Activate(). Box texts
 * travel as wide strings and are converted to and from GBK bytes here. The destructor ends a
 * process that still runs and closes its handles.
 */
#include "tests/window/running_program.h"

#include <winternl.h>

#include "win32/wide_text.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace uescape::window_testing {

// Cuts the driver's own path at its last backslash, so "C:\run\tests.exe" gives "C:\run" with no
// trailing separator.
std::wstring DriverFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.rfind(L'\\'));
}

std::wstring ProgramPath() {
  wchar_t chosen[MAX_PATH];
  // A non-empty UESCAPE_PROGRAM names the executable directly and wins over the default beside the
  // driver.
  if (GetEnvironmentVariableW(L"UESCAPE_PROGRAM", chosen, MAX_PATH) > 0) return chosen;
  return DriverFolder() + L"\\uescape_testable.exe";
}

// done is tried before the deadline is looked at, so a condition that already holds returns true
// at once and even a zero timeout gets one try; after that it polls every 20 ms, about 500 times
// for the default 10 s.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

namespace {

std::wstring EnvironmentBlock(const std::map<std::wstring, std::wstring>& additions) {
  std::map<std::wstring, std::wstring> variables;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* entry = block; *entry != L'\0'; entry += lstrlenW(entry) + 1) {
    const std::wstring text(entry);
    // Searching from index 1 keeps entries whose names begin with '=', such as the per-drive
    // current directories, whole instead of splitting them at their first character.
    const std::size_t equals = text.find(L'=', 1);
    if (equals != std::wstring::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  FreeEnvironmentStringsW(block);
  // An addition replaces a driver variable with exactly the same name, or else is added beside the
  // others.
  for (const auto& [name, value] : additions) variables[name] = value;
  std::wstring result;
  // The map keeps the names sorted; each entry ends with its own zero, and one more zero ends the
  // block.
  for (const auto& [name, value] : variables) result += name + L"=" + value + L'\0';
  result += L'\0';
  return result;
}

}  // namespace

std::vector<HWND> TopWindows(DWORD processId, const wchar_t* className) {
  struct Search {
    DWORD processId;
    const wchar_t* className;
    std::vector<HWND> found;
  } search = {processId, className, {}};
  // The lambda captures nothing, so it converts to the plain callback EnumWindows takes; the
  // search state travels through lParam instead.
  EnumWindows(
      [](HWND window, LPARAM lParam) -> BOOL {
        auto* search = reinterpret_cast<Search*>(lParam);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[64];
        // A window counts only when it belongs to the process, its class name matches exactly and
        // case-sensitively, and it is visible, so hidden windows of the same class are never
        // returned.
        if (owner == search->processId && GetClassNameW(window, name, 64) &&
            lstrcmpW(name, search->className) == 0 && IsWindowVisible(window)) {
          search->found.push_back(window);
        }
        // TRUE keeps the enumeration going, so every matching window is collected, in the order
        // EnumWindows visits them.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindTopWindow(DWORD processId, const wchar_t* className) {
  const std::vector<HWND> windows = TopWindows(processId, className);
  return windows.empty() ? nullptr : windows.front();
}

std::wstring WindowText(HWND window) {
  // One more slot than the reported length for the terminating zero; the string is then cut to the
  // count actually copied, which is shorter if the text shrank between the two calls.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring MessageBoxText(HWND box) {
  // A message box shows its text in the static control 0xFFFF.
  return WindowText(GetDlgItem(box, 0xFFFF));
}

std::unique_ptr<RunningProgram> RunningProgram::Start(const Options& options) {
  std::unique_ptr<RunningProgram> program(new RunningProgram);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  // The path is quoted so that a folder name with spaces stays one argument.
  std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
  // The block is wide text, hence CREATE_UNICODE_ENVIRONMENT below.
  std::wstring environment = EnvironmentBlock(options.environment);
  // Wine's process creation has, rarely, failed at once on a loaded machine
  // with nothing wrong in the program; that is said and tried again, so the
  // test goes on to what it checks. A program that cannot start fails all
  // the same after the last try.
  bool started = false;
  for (int attempt = 1; attempt <= 3 && !started; ++attempt) {
    // commandLine.data() gives the writable buffer CreateProcessW needs for its command line. An
    // empty working folder passes nullptr, so the child starts in the driver's current directory.
    started = CreateProcessW(ProgramPath().c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                             CREATE_UNICODE_ENVIRONMENT, environment.data(),
                             options.workingFolder.empty() ? nullptr : options.workingFolder.c_str(),
                             &startup, &program->process_);
    if (!started) {
      std::fprintf(stderr, "the program did not start (try %d of 3): CreateProcessW failed with error %lu\n",
                   attempt, static_cast<unsigned long>(GetLastError()));
      Sleep(500);
    }
  }
  // After three failed tries the caller gets nullptr, and its ASSERT_TRUE stops the test.
  if (!started) return nullptr;
  program->processId_ = program->process_.dwProcessId;
  if (options.waitForWindow) {
    // Waits at most 10 s for the child's first idle wait for input, then polls for its main window
    // for up to another 10 s.
    WaitForInputIdle(program->process_.hProcess, 10000);
    const bool shown = WaitFor([&] {
      program->window_ = FindTopWindow(program->processId_, kMainWindowClassName);
      return program->window_ != nullptr;
    });
    if (!shown) {
      std::fprintf(stderr, "the program started but showed no window in 10 s\n");
      // Returning here destroys program, whose destructor terminates the process that did start.
      return nullptr;
    }
  }
  // With waitForWindow false, window_ stays null, so control(), threadId(), Focus() and Activate()
  // have no window to work on; only the process id, Running() and WaitForExit() are of use.
  return program;
}

RunningProgram::~RunningProgram() {
  if (process_.hProcess != nullptr) {
    if (Running()) {
      // A program still running when its test ends is killed with exit code 1; the wait of up to 5
      // s lets it end before its handles are closed.
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
}

std::string RunningProgram::Text(int id) const {
  const HWND box = control(id);
  // The length is asked for first so the buffer fits: 150,000 characters need 150,001 wide slots
  // with the terminator.
  const LRESULT length = SendMessageW(box, WM_GETTEXTLENGTH, 0, 0);
  std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied =
      SendMessageW(box, WM_GETTEXT, wide.size(), reinterpret_cast<LPARAM>(wide.data()));
  wide.resize(static_cast<std::size_t>(copied));
  // Converted to GBK, so tests compare every box text as bytes in that one encoding.
  return ToGbk(wide);
}

void RunningProgram::SetText(int id, const std::string& gbk) const {
  const std::wstring wide = FromGbk(gbk);
  // Sent, so it returns only after the box has taken the text.
  SendMessageW(control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

// Sent as well, so it returns only once the program has handled the click; a test whose click
// raises a report that blocks posts BM_CLICK instead.
void RunningProgram::Click() const { SendMessageW(control(kButtonId), BM_CLICK, 0, 0); }

HWND RunningProgram::Focus() const {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  // Asks about the thread that owns the main window; the result is nullptr when the call fails as
  // well as when no window has the focus.
  if (!GetGUIThreadInfo(threadId(), &info)) return nullptr;
  return info.hwndFocus;
}

void RunningProgram::Activate() const {
  SetForegroundWindow(window_);
  // Gives up without a word after 3 s; a test that needs the focus checks it itself.
  WaitFor([&] { return GetForegroundWindow() == window_; }, std::chrono::milliseconds(3000));
}

DWORD RunningProgram::WaitForExit(std::chrono::milliseconds timeout) {
  // When the timeout runs out with the process alive, the exit code read below is STILL_ACTIVE; an
  // exit code of -1 reads as 0xFFFFFFFF.
  WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count()));
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

bool RunningProgram::Running() const {
  // A zero-millisecond wait: an ended process has its handle signalled, a live one times out.
  return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

std::wstring RunningProgram::CurrentDirectory() const {
  using QueryProcess = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  // Looked up at run time in ntdll; a missing export or a failing query both give an empty string.
  const auto query = reinterpret_cast<QueryProcess>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION basic = {};
  if (query == nullptr ||
      query(process_.hProcess, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) {
    return L"";
  }
  // PEB.ProcessParameters, then its CurrentDirectory.DosPath (x64 layout).
  PVOID parameters = nullptr;
  const auto* peb = static_cast<const char*>(static_cast<const void*>(basic.PebBaseAddress));
  // Reads the ProcessParameters pointer out of the child's memory, then the UNICODE_STRING that
  // describes its current directory.
  if (!ReadProcessMemory(process_.hProcess, peb + 0x20, &parameters, sizeof parameters, nullptr)) {
    return L"";
  }
  UNICODE_STRING path = {};
  if (!ReadProcessMemory(process_.hProcess, static_cast<const char*>(parameters) + 0x38, &path,
                         sizeof path, nullptr)) {
    return L"";
  }
  // Length counts bytes, not characters: 20 bytes make a 10-character string. The text may end
  // with a backslash.
  std::wstring text(path.Length / sizeof(wchar_t), L'\0');
  ReadProcessMemory(process_.hProcess, path.Buffer, text.data(), path.Length, nullptr);
  return text;
}

void PressKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  std::vector<WORD> held;
  auto key = [&](WORD vk, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  // Modifiers go down and stay down, other keys go down and up at once, and the held modifiers
  // come up at the end in reverse order: {VK_MENU, VK_F4} gives Alt down, F4 down, F4 up, Alt up.
  for (WORD vk : keys) {
    const bool modifier = vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU;
    key(vk, false);
    if (modifier) {
      held.push_back(vk);
    } else {
      key(vk, true);
    }
  }
  for (auto vk = held.rbegin(); vk != held.rend(); ++vk) key(*vk, true);
  // One SendInput call puts all the events into the input stream together, with no other input in
  // between.
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void PressAndReleaseMouse(POINT from, POINT to) {
  auto at = [](POINT point, DWORD button) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute places run from 0 to 65535 across the primary screen.
    input.mi.dx = MulDiv(point.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(point.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | button;
    return input;
  };
  // Moves to from, presses there, moves to to and releases there; with from equal to to this is a
  // plain click.
  INPUT inputs[] = {at(from, 0), at(from, MOUSEEVENTF_LEFTDOWN), at(to, 0), at(to, MOUSEEVENTF_LEFTUP)};
  SendInput(static_cast<UINT>(std::size(inputs)), inputs, sizeof(INPUT));
}

bool SaveScreenshot(HWND window, const char* path) {
  // Makes the window and all its children repaint at once, then waits 300 ms before the screen is
  // copied.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(300);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A positive height makes the bitmap bottom-up, the row order a .bmp file stores, so the rows
  // are written out as they are.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* pixels = nullptr;
  const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  // Makes sure the BitBlt has finished before the pixels are read through the section pointer.
  GdiFlush();
  // Each row is padded to a multiple of four bytes: a width of 1023 gives 3069 bytes, padded to
  // 3072.
  const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;  // "BM"
  // The pixels start right after the file header and the info header; a 24-bit image has no colour
  // table.
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + rowBytes * static_cast<DWORD>(height);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(pixels), rowBytes * static_cast<DWORD>(height));
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // Only the file writes are checked: true when every write went into the stream.
  return out.good();
}

// These three pass the GBK or UTF-8 code page to the conversions from wide_text.h.
std::string ToGbk(const std::wstring& wide) { return FromWide(wide, kGbkCodePage); }

std::wstring FromGbk(const std::string& gbk) { return ToWide(gbk, kGbkCodePage); }

std::string ToUtf8(const std::wstring& wide) { return FromWide(wide, CP_UTF8); }

}  // namespace uescape::window_testing
