#include "cli/output_target.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#ifdef _WIN32
#include "cli/utf16.h"
#else
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#endif

#include "cli/byte_files.h"

namespace uescape::cli {
namespace {

#ifndef _WIN32
// Beyond this many links in a row the name is taken for a loop, as the
// system takes it (Linux's limit).
constexpr int kMostLinks = 40;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A link in /proc names what a process holds open (/dev/stdout and
// /dev/fd/N lead there): a pipe, a terminal, or a file that another name,
// or none, now stands for. It is written through, never replaced.
bool IsDescriptorLink(const std::string& path) {
#ifdef __linux__
  constexpr long kProcFileSystem = 0x9fa0;  // PROC_SUPER_MAGIC
  struct statfs system;
  return statfs(FolderOf(path).c_str(), &system) == 0 && static_cast<long>(system.f_type) == kProcFileSystem;
#else
  return path.rfind("/dev/fd/", 0) == 0;
#endif
}
#endif

}  // namespace

bool IsWindowsDeviceName(const std::string& name) {
  std::string_view base(name);
  const std::size_t separator = base.find_last_of("/\\");
  if (separator != std::string_view::npos) base.remove_prefix(separator + 1);
  // "nul.txt", "NUL:", "con .log": the device, whatever follows its name.
  base = base.substr(0, base.find_first_of(".:"));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper(base);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == "CON" || upper == "NUL" || upper == "PRN" || upper == "AUX" || upper == "CONIN$" ||
      upper == "CONOUT$") {
    return true;
  }
  return upper.size() == 4 && (upper.rfind("COM", 0) == 0 || upper.rfind("LPT", 0) == 0) && upper[3] >= '1' &&
         upper[3] <= '9';
}

std::optional<OutputTarget> FindOutputTarget(const std::string& name, std::string& error) {
#ifdef _WIN32
  if (IsWindowsDeviceName(name)) return OutputTarget{true, name};
  struct _stat64 status;
  if (_wstat64(Utf16(name).c_str(), &status) == 0) {
    if ((status.st_mode & _S_IFMT) == _S_IFDIR) {
      error = ErrorText(EISDIR);
      return std::nullopt;
    }
    if ((status.st_mode & _S_IFMT) != _S_IFREG) return OutputTarget{true, name};
  }
  return OutputTarget{false, name};
#else
  struct stat status;
  if (stat(name.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      error = ErrorText(EISDIR);
      return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) return OutputTarget{true, name};
  }
  // A regular file, or none yet: follow the links, one at a time, to the
  // name that is replaced (which a dangling link's target makes).
  std::string path = name;
  for (int links = 0;; ++links) {
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return OutputTarget{false, path};
    if (IsDescriptorLink(path)) return OutputTarget{true, name};
    if (links == kMostLinks) {
      error = ErrorText(ELOOP);
      return std::nullopt;
    }
    std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 4096) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
      error = ErrorText(errno);
      return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(length));
    if (target.empty()) {
      error = ErrorText(ENOENT);
      return std::nullopt;
    }
    path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
  }
#endif
}

}  // namespace uescape::cli
