// The bytes that the library reads from what a caller gives: a str's
// UTF-8 (its own bytes where it is ASCII, else written from its
// characters), a bytes object's own bytes, or a copy of any other
// bytes-like object's (which could change while the GIL is released).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>

namespace uescape::python {

// Texts from this size on are converted with the GIL released: below it,
// releasing and taking it again costs more than the conversion (as hashlib
// does for short data).
constexpr std::size_t kLeastUnlocked = 2048;

class InputBytes {
 public:
  InputBytes() = default;
  ~InputBytes();
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  // Reads `text` for a call in `mode`; false with TypeError (neither str
  // nor bytes-like), ValueError (a str where the mode reads GBK),
  // UnicodeEncodeError (a lone surrogate) or MemoryError set.
  bool Read(PyObject* text, unsigned mode);

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::size_t kSmall = 2048;
  const char* data_ = "";
  std::size_t size_ = 0;
  char small_[kSmall];
  char* heap_ = nullptr;
};

// Raises UnicodeDecodeError for input bytes that are not in the mode's
// encoding: the object names this call's bytes and the bad byte's place
// in them (`at`); the message counts from the text's start (`offset`).
void RaiseMalformed(unsigned mode, const char* input, std::size_t size, std::size_t at, unsigned long long offset);

}  // namespace uescape::python
