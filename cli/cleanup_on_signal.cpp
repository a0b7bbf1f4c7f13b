#include "cli/cleanup_on_signal.h"

#include <csignal>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#include <iterator>

#include "cli/utf16.h"
#else
#include <unistd.h>
#endif

namespace uescape::cli {
namespace {

// Set before the handlers can run and read only by them: fixed storage,
// since a handler may do no more than remove a file and end the program.
#ifdef _WIN32
wchar_t pending[4096];
#else
char pending[4096];
#endif
volatile std::sig_atomic_t armed = 0;

void RemovePending() {
  if (armed) {
#ifdef _WIN32
    DeleteFileW(pending);
#else
    unlink(pending);
#endif
  }
}

extern "C" void RemoveAndEnd(int signal) {
  RemovePending();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void RemovePendingFileNow() { RemovePending(); }

namespace {

void Arm() {
  static const bool installed = [] {
    for (int signal : {SIGINT, SIGTERM}) std::signal(signal, RemoveAndEnd);
#ifndef _WIN32
    std::signal(SIGHUP, RemoveAndEnd);
#endif
    return true;
  }();
  (void)installed;
  armed = 1;
}

}  // namespace

#ifdef _WIN32
void RemoveOnSignal(const std::wstring& path) {
  armed = 0;
  if (path.empty() || path.size() >= std::size(pending)) return;
  std::wmemcpy(pending, path.c_str(), path.size() + 1);
  Arm();
}

void RemoveOnSignal(const std::string& path) {
  if (path.empty()) {
    armed = 0;
    return;
  }
  RemoveOnSignal(Utf16(path));
}
#else
void RemoveOnSignal(const std::string& path) {
  armed = 0;
  if (path.empty() || path.size() >= sizeof pending) return;
  std::memcpy(pending, path.c_str(), path.size() + 1);
  Arm();
}
#endif

}  // namespace uescape::cli
