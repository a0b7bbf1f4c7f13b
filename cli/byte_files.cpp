/*
 * Wraps the platform's descriptor calls (POSIX, or the C runtime with UTF-16 names on Windows) in
 * one set of helpers, and builds InputFile and Output on them. Output either opens a device or
 * pipe and writes it in place, or creates a temporary file beside the target, which is put in the
 * signal cleanup list before it exists. Commit then flushes that file to disk and renames it over
 * the target. A failed flush or rename removes the temporary and gives its removal place back.
 * Reads and writes are retried when a signal interrupts them.
 */
#include "cli/byte_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <stdlib.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "cli/cleanup_on_signal.h"
#include "cli/output_target.h"
#include "cli/translation.h"
#include "cli/utf16.h"

namespace uescape::cli {
namespace {

#ifdef _WIN32
int OpenForReading(const std::string& name) { return _wopen(Utf16(name).c_str(), _O_RDONLY | _O_BINARY); }
std::ptrdiff_t ReadSome(int descriptor, char* into, std::size_t size) {
  // _read takes an unsigned count, so each call is capped at 1 << 30 bytes; a larger request
  // simply returns fewer bytes than asked.
  return _read(descriptor, into, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
std::ptrdiff_t WriteSome(int descriptor, const char* bytes, std::size_t size) {
  // Same cap: Output::Write's loop writes whatever is left on later calls.
  return _write(descriptor, bytes, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
void CloseDescriptor(int descriptor) { _close(descriptor); }
using FileStatus = struct _stat64;
// The 64-bit variant, so that st_size holds sizes beyond 4 GiB.
int StatusOf(int descriptor, FileStatus& status) { return _fstat64(descriptor, &status); }
int StatusOfName(const std::string& name, FileStatus& status) { return _wstat64(Utf16(name).c_str(), &status); }
bool IsDirectory(const FileStatus& status) { return (status.st_mode & _S_IFMT) == _S_IFDIR; }
bool IsRegular(const FileStatus& status) { return (status.st_mode & _S_IFMT) == _S_IFREG; }
constexpr int kStandardInput = 0, kStandardOutput = 1, kStandardError = 2;

// A new file of its own beside `name`.
int CreateTemporary(const std::string& name, std::string& temporary, std::size_t& removal) {
  // Up to 100 names, made distinct by the process id and the attempt number. Only a name that
  // already exists (EEXIST) moves on to the next; any other error returns at once with errno set.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".uescape-%lu-%u.tmp", GetCurrentProcessId(), attempt);
    temporary = name + suffix;
    const std::wstring wide = Utf16(temporary);
    // Removed, from the moment it exists, whatever ends the run.
    const RemovalPlace place = ReserveRemoval();
    // _O_EXCL makes the open fail where the name exists, so a file that is not this run's own is
    // never opened.
    const int descriptor = _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor >= 0) {
      // Armed only once the file exists; where the path is too long, removal_ gets kNoPlace and
      // only Discard or Commit removes the file.
      removal = ArmRemoval(place, wide);
      return descriptor;
    }
    ForgetOnSignal(place);
    if (errno != EEXIST) return descriptor;
  }
  return -1;
}
bool FlushToDisk(int descriptor) { return _commit(descriptor) == 0; }
bool ReplaceName(const std::string& from, const std::string& to) {
  if (MoveFileExW(Utf16(from).c_str(), Utf16(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}
void RemoveName(const std::string& name) { _wunlink(Utf16(name).c_str()); }
// Written as the shell's ">" writes: a device takes no truncation.
int OpenInPlace(const std::string& name) { return _wopen(Utf16(name).c_str(), _O_WRONLY | _O_BINARY); }
#else
int OpenForReading(const std::string& name) { return open(name.c_str(), O_RDONLY | O_CLOEXEC); }
std::ptrdiff_t ReadSome(int descriptor, char* into, std::size_t size) { return read(descriptor, into, size); }
std::ptrdiff_t WriteSome(int descriptor, const char* bytes, std::size_t size) {
  return write(descriptor, bytes, size);
}
void CloseDescriptor(int descriptor) { close(descriptor); }
using FileStatus = struct stat;
int StatusOf(int descriptor, FileStatus& status) { return fstat(descriptor, &status); }
int StatusOfName(const std::string& name, FileStatus& status) { return stat(name.c_str(), &status); }
bool IsDirectory(const FileStatus& status) { return S_ISDIR(status.st_mode); }
bool IsRegular(const FileStatus& status) { return S_ISREG(status.st_mode); }
constexpr int kStandardInput = STDIN_FILENO, kStandardOutput = STDOUT_FILENO, kStandardError = STDERR_FILENO;

int CreateTemporary(const std::string& name, std::string& temporary, std::size_t& removal) {
  // mkostemp replaces the six X's with a unique suffix, creates the file exclusively and writes
  // the final name back into pattern.
  std::string pattern = name + ".uescape-XXXXXX";
  // Removed, from the moment it exists, whatever ends the run (memory
  // that another thread cannot have, or that the copy below cannot).
  const RemovalPlace place = ReserveRemoval();
  const int descriptor = mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor < 0) {
    ForgetOnSignal(place);
    return -1;
  }
  removal = ArmRemoval(place, pattern);
  temporary = pattern;
  // The file gets the owner and mode the named file has, or a new file
  // would get. Only the superuser may give a file away: otherwise the
  // group alone is kept where the user is in it, and the rest is as a new
  // file of the user's. The mode comes last, as a change of owner clears
  // the set-user-ID and set-group-ID bits.
  FileStatus existing;
  mode_t mode;
  if (StatusOfName(name, existing) == 0) {
    if (fchown(descriptor, existing.st_uid, existing.st_gid) != 0 &&
        fchown(descriptor, static_cast<uid_t>(-1), existing.st_gid) != 0) {
      // The user's own, as a new file.
    }
    // 07777 keeps the permission, set-user-ID, set-group-ID and sticky bits and drops the file
    // type.
    mode = existing.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and straight back. E.g. mask 022
    // gives 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // mkostemp creates the file with mode 0600, so without this the new file would lose the group's
  // and others' permissions.
  fchmod(descriptor, mode);
  return descriptor;
}
// EINVAL means the file does not support syncing; that counts as flushed, not as a failure.
bool FlushToDisk(int descriptor) { return fsync(descriptor) == 0 || errno == EINVAL; }
// The temporary sits in the target's folder, so rename replaces the target in one step.
bool ReplaceName(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }
void RemoveName(const std::string& name) { unlink(name.c_str()); }
// Written as the shell's ">" writes.
int OpenInPlace(const std::string& name) { return open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); }
#endif

}  // namespace

void UseBinaryStandardStreams() {
#ifdef _WIN32
  _setmode(kStandardInput, _O_BINARY);
  _setmode(kStandardOutput, _O_BINARY);
#endif
}

bool StandardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(kStandardError) != 0;
#else
  return isatty(kStandardError) != 0;
#endif
}

std::string ErrorText(int number) { return SystemErrorText(number); }

// A failed stat and a file that is not regular both give nullopt, so a pipe, a device or a missing
// name has no size.
std::optional<std::uint64_t> FileSize(const std::string& name) {
  FileStatus status;
  if (StatusOfName(name, status) != 0 || !IsRegular(status)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

// Standard input is borrowed, not owned, so it is never closed here.
InputFile::InputFile() : descriptor_(kStandardInput), owned_(false) {}
// The moved-from file keeps descriptor -1 and owns nothing, so its destructor closes nothing.
InputFile::InputFile(InputFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), owned_(std::exchange(other.owned_, false)) {}
InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (owned_) CloseDescriptor(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

InputFile::~InputFile() {
  if (owned_) CloseDescriptor(descriptor_);
}

// From here the descriptor is owned, so when the directory check below refuses the file, its
// destructor closes it.
std::optional<InputFile> InputFile::Open(const std::string& name, std::string& error) {
  const int descriptor = OpenForReading(name);
  if (descriptor < 0) {
    error = ErrorText(errno);
    return std::nullopt;
  }
  InputFile file(descriptor, true);
  FileStatus status;
  // Opening a directory read-only can succeed, so the open file is checked and refused with
  // EISDIR; a failed fstat lets the file through.
  if (StatusOf(descriptor, status) == 0 && IsDirectory(status)) {
    error = ErrorText(EISDIR);
    return std::nullopt;
  }
  return file;
}

std::ptrdiff_t InputFile::Read(char* into, std::size_t size) {
  for (;;) {
    const std::ptrdiff_t count = ReadSome(descriptor_, into, size);
    // A read interrupted by a signal (EINTR) is tried again; any other error, and 0 at the end,
    // return as they are.
    if (count >= 0 || errno != EINTR) return count;
  }
}

std::optional<std::uint64_t> InputFile::Size() const {
  FileStatus status;
  if (StatusOf(descriptor_, status) != 0 || !IsRegular(status)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

// Not owned: the destructor never closes standard output, and Commit returns true at once.
Output::Output() : descriptor_(kStandardOutput), name_(_("standard output")) {}

std::optional<Output> Output::Into(const std::string& name, std::string& error, bool replaceOnly) {
  const std::optional<OutputTarget> target = FindOutputTarget(name, error);
  if (!target) return std::nullopt;
  // With -i, a target that would be written in place cannot be replaced whole, so it is refused
  // with EINVAL.
  if (target->inPlace && replaceOnly) {
    error = ErrorText(EINVAL);
    return std::nullopt;
  }
  Output output;
  output.name_ = name;
  // A device or pipe is opened directly. Anything else gets a temporary file beside the target's
  // path, and target_ records the name it is renamed to.
  if (target->inPlace) {
    output.descriptor_ = OpenInPlace(target->path);
  } else {
    output.target_ = target->path;
    output.descriptor_ = CreateTemporary(target->path, output.temporary_, output.removal_);
  }
  if (output.descriptor_ < 0) {
    // errno comes from whichever open failed last.
    error = ErrorText(errno);
    return std::nullopt;
  }
  output.owned_ = true;
  return output;
}

// The moved-from output is left with no temporary and kNoPlace, so its destructor neither removes
// a file nor frees a place.
Output::Output(Output&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      owned_(std::exchange(other.owned_, false)),
      name_(std::move(other.name_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, std::string())),
      removal_(std::exchange(other.removal_, kNoPlace)) {}

// Discard removes an uncommitted temporary and closes its descriptor first; any other owned
// descriptor, such as one opened in place, is closed after.
Output::~Output() {
  Discard();
  if (owned_) CloseDescriptor(descriptor_);
}

void Output::Discard() {
  if (temporary_.empty()) return;
  CloseDescriptor(descriptor_);
  owned_ = false;
  RemoveName(temporary_);
  temporary_.clear();
  // The place is freed only once the file is gone, so a signal that comes in between still removes
  // it.
  ForgetOnSignal(std::exchange(removal_, kNoPlace));
}

bool Output::Write(const char* bytes, std::size_t size) {
  // A short write sends the rest on the next turn; EINTR retries without moving on.
  while (size > 0) {
    const std::ptrdiff_t written = WriteSome(descriptor_, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {  // never for a working file; take it as a full disk
      errno = ENOSPC;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool Output::Commit(std::string& error) {
  if (!owned_) return true;
  if (temporary_.empty()) {  // written in place: what the device or pipe says last
    owned_ = false;
#ifdef _WIN32
    const bool closed = _close(descriptor_) == 0;
#else
    // An EINTR from close is taken as closed, since the descriptor may already be released and
    // must not be closed again.
    const bool closed = close(descriptor_) == 0 || errno == EINTR;
#endif
    if (!closed) error = ErrorText(errno);
    return closed;
  }
  const bool flushed = FlushToDisk(descriptor_);
  // errno is saved at once, because the close below may overwrite it before the message is made.
  const int flushError = errno;
  CloseDescriptor(descriptor_);
  owned_ = false;
  descriptor_ = -1;
  if (!flushed) {
    error = ErrorText(flushError);
  } else if (!ReplaceName(temporary_, target_)) {
    error = ErrorText(errno);
  } else {
    // The temporary is now the target itself, so its name is cleared and its place freed; neither
    // Discard nor a signal may remove it.
    temporary_.clear();
    ForgetOnSignal(std::exchange(removal_, kNoPlace));
    return true;
  }
  // A failed flush or rename removes the temporary, and the target stays as it was.
  RemoveName(temporary_);
  temporary_.clear();
  ForgetOnSignal(std::exchange(removal_, kNoPlace));
  return false;
}

bool Output::ReaderHasGone(int error) const {
#ifdef _WIN32
  // A pipe whose reader has closed it refuses writes with EINVAL too.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_));
  // EINVAL counts only on a pipe, since a file or a device can refuse a write with EINVAL for
  // other reasons.
  return (error == EPIPE || error == EINVAL) && GetFileType(handle) == FILE_TYPE_PIPE;
#else
  FileStatus status;
  // EPIPE counts only on a FIFO or a socket; a failed fstat counts as the reader still being
  // there.
  return error == EPIPE && StatusOf(descriptor_, status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
#endif
}

}  // namespace uescape::cli
