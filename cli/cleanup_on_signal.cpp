#include "cli/cleanup_on_signal.h"

#include <atomic>
#include <csignal>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#else
#include <time.h>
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

// A place taken for a file being made is armed or given back within
// moments; this long is waited for it at most (a signal may come on the
// very thread that holds it, which then never arms it).
constexpr int kWaitsForAPlace = 2000;

void WaitAMillisecond() {
#ifdef _WIN32
  Sleep(1);
#else
  const timespec millisecond{0, 1000000};
  nanosleep(&millisecond, nullptr);
#endif
}

void WaitForTheEnd() {
  for (;;) {
#ifdef _WIN32
    Sleep(INFINITE);
#else
    pause();
#endif
  }
}

void RemovePending() {
  ending.store(1);
  for (Place& place : places) {
    for (int wait = 0; place.state.load() == kTaken && wait < kWaitsForAPlace; ++wait) WaitAMillisecond();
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

RemovalPlace Arm(RemovalPlace place, const PathCharacter* path, std::size_t length) {
  if (place >= kPlaces) return kNoPlace;
  if (length == 0 || length >= sizeof places[0].path / sizeof(PathCharacter)) {
    places[place].state.store(kFree);
    return kNoPlace;
  }
  std::memcpy(places[place].path, path, (length + 1) * sizeof(PathCharacter));
  places[place].state.store(kArmed);
  if (ending.load()) {
    // Another thread is ending the program: this one waits for the end.
    Remove(places[place].path);
    WaitForTheEnd();
  }
  return place;
}

}  // namespace

void RemovePendingFilesNow() { RemovePending(); }

RemovalPlace ReserveRemoval() {
  InstallHandlers();
  // The program is ending: this thread makes no file, and waits for the end.
  if (ending.load()) WaitForTheEnd();
  for (std::size_t i = 0; i < kPlaces; ++i) {
    int expected = kFree;
    if (places[i].state.compare_exchange_strong(expected, kTaken)) return i;
  }
  return kNoPlace;
}

#ifdef _WIN32
RemovalPlace ArmRemoval(RemovalPlace place, const std::wstring& path) { return Arm(place, path.c_str(), path.size()); }
#else
RemovalPlace ArmRemoval(RemovalPlace place, const std::string& path) { return Arm(place, path.c_str(), path.size()); }
#endif

void ForgetOnSignal(RemovalPlace place) {
  if (place < kPlaces) places[place].state.store(kFree);
}

}  // namespace uescape::cli
