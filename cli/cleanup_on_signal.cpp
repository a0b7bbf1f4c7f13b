#include "cli/cleanup_on_signal.h"

#include <atomic>
#include <csignal>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <cwchar>

#include "cli/utf16.h"
#else
#include <unistd.h>
#endif

namespace uescape::cli {
namespace {

#ifdef _WIN32
using PathCharacter = wchar_t;
#else
using PathCharacter = char;
#endif

// Set before the handlers can run and read only by them: fixed storage,
// since a handler may do no more than remove files and end the program.
// One place for each thread that can write a file at once, and a few more.
enum : int { kFree, kTaken, kArmed };
struct Place {
  PathCharacter path[4096];
  std::atomic<int> state{kFree};
};
constexpr std::size_t kPlaces = 24;
Place places[kPlaces];
// Set once the program is ending: a thread that makes a file of its own
// from then on removes it at once, for the removal below may have passed
// its place already.
std::atomic<int> ending{0};

void Remove(const PathCharacter* path) {
#ifdef _WIN32
  DeleteFileW(path);
#else
  unlink(path);
#endif
}

void RemovePending() {
  ending.store(1);
  for (Place& place : places) {
    if (place.state.load() == kArmed) Remove(place.path);
  }
}

extern "C" void RemoveAndEnd(int signal) {
  RemovePending();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void InstallHandlers() {
  static const bool installed = [] {
    for (int signal : {SIGINT, SIGTERM}) std::signal(signal, RemoveAndEnd);
#ifndef _WIN32
    std::signal(SIGHUP, RemoveAndEnd);
#endif
    return true;
  }();
  (void)installed;
}

RemovalPlace Hold(const PathCharacter* path, std::size_t length) {
  if (length == 0 || length >= sizeof places[0].path / sizeof(PathCharacter)) return kNoPlace;
  InstallHandlers();
  for (std::size_t i = 0; i < kPlaces; ++i) {
    int expected = kFree;
    if (!places[i].state.compare_exchange_strong(expected, kTaken)) continue;
    std::memcpy(places[i].path, path, (length + 1) * sizeof(PathCharacter));
    places[i].state.store(kArmed);
    if (ending.load()) {
      // Another thread is ending the program: this one waits for the end.
      Remove(places[i].path);
      for (;;) {
#ifdef _WIN32
        Sleep(INFINITE);
#else
        pause();
#endif
      }
    }
    return i;
  }
  return kNoPlace;
}

}  // namespace

void RemovePendingFilesNow() { RemovePending(); }

#ifdef _WIN32
RemovalPlace RemoveOnSignal(const std::wstring& path) { return Hold(path.c_str(), path.size()); }
RemovalPlace RemoveOnSignal(const std::string& path) { return path.empty() ? kNoPlace : RemoveOnSignal(Utf16(path)); }
#else
RemovalPlace RemoveOnSignal(const std::string& path) { return Hold(path.c_str(), path.size()); }
#endif

void ForgetOnSignal(RemovalPlace place) {
  if (place < kPlaces) places[place].state.store(kFree);
}

}  // namespace uescape::cli
