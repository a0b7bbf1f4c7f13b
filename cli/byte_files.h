// Reading and writing bytes, whole blocks at a time, as the platform does
// it: POSIX descriptors, or the C runtime's on Windows, where standard
// input and output are switched to binary mode (a text-mode stream would
// turn every LF into CR LF and stop reading at a 0x1A byte) and file names
// are opened in UTF-16, whatever the system's code page.
//
// Names are UTF-8 here; errors are the system's, as a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace uescape::cli {

// Standard input and output in binary mode (a no-op where there is no
// other mode).
void UseBinaryStandardStreams();

bool StandardErrorIsTerminal();

// The message for the system error `number`.
std::string ErrorText(int number);

// The size of the regular file `name`, where it is one.
std::optional<std::uint64_t> FileSize(const std::string& name);

class InputFile {
 public:
  // Standard input.
  InputFile();
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  ~InputFile();

  // Opens `name` for reading; on failure, `error` holds why.
  static std::optional<InputFile> Open(const std::string& name, std::string& error);

  // Reads up to `size` bytes into `into`: the count, 0 at the end, or -1
  // with errno set.
  std::ptrdiff_t Read(char* into, std::size_t size);
  // The size of a regular file, where it is one.
  std::optional<std::uint64_t> Size() const;

 private:
  explicit InputFile(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}
  int descriptor_;
  bool owned_;
};

// Where the escapes go: standard output, or what -o names (see
// output_target.h). A file that is replaced is written under a temporary
// name in its folder and takes the file's name (with the file's mode, and
// its owner where that can be kept) only when the whole run succeeded, so
// that on any failure the file stays as it was and nothing else is left
// behind. Anything else is opened and written in place.
class Output {
 public:
  Output();  // standard output
  // On failure, `error` holds why. With `replaceOnly` (-i), what would be
  // written in place is refused.
  static std::optional<Output> Into(const std::string& name, std::string& error, bool replaceOnly = false);
  Output(Output&& other) noexcept;
  Output& operator=(Output&&) = delete;
  ~Output();  // Discard()

  // Removes the temporary file, where one is not yet committed.
  void Discard();

  // Writes all `size` bytes; false with errno set when the system refused.
  bool Write(const char* bytes, std::size_t size);
  // Standard output: nothing to do. A replacing file: written out to the
  // disk and renamed over its name. A file written in place: closed. False
  // with `error` set on failure.
  bool Commit(std::string& error);
  // A reader that went away: the platform's own signal has ended the
  // program already where it has one; elsewhere the write fails with this.
  // Only a pipe's (or a socket's) reader can go: a file that refuses a
  // write is an error, whatever the error's number.
  bool ReaderHasGone(int error) const;

  // "standard output" or the file's name, for messages.
  const std::string& name() const { return name_; }

 private:
  int descriptor_;
  bool owned_ = false;  // a descriptor of its own, closed at the end
  std::string name_;
  std::string target_;     // the file a replacing output's temporary file becomes
  std::string temporary_;  // empty for standard output, in place, or once committed
  std::size_t removal_ = static_cast<std::size_t>(-1);  // cleanup_on_signal.h's place
};

}  // namespace uescape::cli
