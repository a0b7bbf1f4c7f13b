#include "cli/out_of_memory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "cli/cleanup_on_signal.h"
#include "cli/message_format.h"
#include "cli/translation.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace uescape::cli {
namespace {

// The message, whole, in fixed storage: when memory has run out nothing
// more can be allocated to make it. Two of them, so that the one being
// written is never the one a failing thread reads.
constexpr std::size_t kMessageRoom = 4200;
char messages[2][kMessageRoom];
std::size_t lengths[2];
#ifdef _WIN32
// The same in UTF-16, for a console (see cli/message_output.h).
wchar_t wideMessages[2][kMessageRoom];
int wideLengths[2];
#endif
std::atomic<int> current{-1};

// The messages' words in the user's language, looked up at start: a
// lookup may allocate (gettext converts a translation's characters the
// first time), and once memory has run out nothing can.
const char* namedMessage = "%s: out of memory";
const char* unnamedMessage = "out of memory";
const char* standardInputName = "standard input";

void SetMessage(const char* name) {
  const int next = current.load() == 0 ? 1 : 0;
  // Room kept for the line feed; a name too long is cut before it.
  std::size_t length = FormatInto(messages[next], kMessageRoom - 1, "uescape-cli: %s",
                                  {name ? std::string_view() : std::string_view(unnamedMessage)});
  if (name) length += FormatInto(messages[next] + length, kMessageRoom - 1 - length, namedMessage, {name});
  messages[next][length++] = '\n';
  lengths[next] = length;
#ifdef _WIN32
  wideLengths[next] = MultiByteToWideChar(CP_UTF8, 0, messages[next], static_cast<int>(length), wideMessages[next],
                                          static_cast<int>(kMessageRoom));
#endif
  current.store(next);
}

void WriteAll(const char* bytes, std::size_t length) {
  while (length > 0) {
#ifdef _WIN32
    const int written = _write(2, bytes, static_cast<unsigned>(length));
#else
    const ssize_t written = write(2, bytes, length);
#endif
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void EndRun() {
  // Once: a second thread that runs out as well waits for the end.
  static std::atomic_flag ending = ATOMIC_FLAG_INIT;
  if (ending.test_and_set()) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  RemovePendingFilesNow();
  const int which = current.load();
  if (which >= 0) {
#ifdef _WIN32
    const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0, written = 0;
    if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode)) {
      WriteConsoleW(console, wideMessages[which], static_cast<DWORD>(wideLengths[which]), &written, nullptr);
      std::_Exit(1);
    }
#endif
    WriteAll(messages[which], lengths[which]);
  }
  std::_Exit(1);
}

}  // namespace

void EndRunWhenMemoryRunsOut() {
  SetMessage(nullptr);
  std::set_new_handler(EndRun);
}

void TranslateMemoryMessage() {
  namedMessage = _("%s: out of memory");
  unnamedMessage = _("out of memory");
  standardInputName = _("standard input");
  SetMessage(nullptr);
}

void NameInputForMemoryMessage(const std::string& name) {
  // A name too long for the message is cut; it still says what happened.
  SetMessage(name == "-" ? standardInputName : name.c_str());
}

}  // namespace uescape::cli
