/*
 * Gives the library one contiguous run of bytes for a str or bytes-like argument. It borrows the
 * object's memory where that already holds the bytes, and otherwise writes them into a 2048-byte
 * array or a malloc'd block that the destructor frees. RaiseMalformed turns the library's bad-byte
 * offset into a UnicodeDecodeError over those same bytes.
 */
#include "input_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mode_names.h"
#include "str_text.h"
#include "uescape.h"

namespace uescape::python {

InputBytes::~InputBytes() { std::free(heap_); }

bool InputBytes::Read(PyObject* text, unsigned mode) {
  if (PyUnicode_Check(text)) {
    if (mode & UESCAPE_FROM_GBK) {
      PyErr_SetString(PyExc_ValueError, "a str is read as UTF-8: encoding names the encoding of bytes");
      return false;
    }
    // An ASCII str's characters are already its UTF-8, so its data is read in place, with no copy.
    if (PyUnicode_IS_ASCII(text)) {
      data_ = static_cast<const char*>(PyUnicode_DATA(text));
      size_ = static_cast<std::size_t>(PyUnicode_GET_LENGTH(text));
      return true;
    }
    const StrData characters{PyUnicode_DATA(text), static_cast<int>(PyUnicode_KIND(text)),
                             static_cast<std::size_t>(PyUnicode_GET_LENGTH(text))};
    // Utf8Room is an upper bound for each kind: 1500 one-byte characters reserve 3000 bytes, which
    // is above the array's 2048, so the heap is used, and at least kLeastUnlocked, so the GIL is
    // released.
    const std::size_t room = Utf8Room(characters);
    char* out = small_;
    if (room > kSmall) {
      heap_ = static_cast<char*>(std::malloc(room));
      if (heap_ == nullptr) {
        PyErr_NoMemory();
        return false;
      }
      out = heap_;
    }
    std::ptrdiff_t written;
    if (room >= kLeastUnlocked) {
      Py_BEGIN_ALLOW_THREADS written = WriteUtf8(characters, out);
      Py_END_ALLOW_THREADS
    } else {
      written = WriteUtf8(characters, out);
    }
    if (written < 0) {
      Py_ssize_t ignored;
      PyUnicode_AsUTF8AndSize(text, &ignored);  // raises the UnicodeEncodeError that names the surrogate
      return false;
    }
    data_ = out;
    size_ = static_cast<std::size_t>(written);
    return true;
  }
  if (PyBytes_Check(text)) {
    data_ = PyBytes_AS_STRING(text);
    size_ = static_cast<std::size_t>(PyBytes_GET_SIZE(text));
    return true;
  }
  Py_buffer view;
  // Any buffer error is cleared and replaced by one TypeError that names the type.
  if (PyObject_GetBuffer(text, &view, PyBUF_SIMPLE) != 0) {
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "expected a str or a bytes-like object, not %.100s", Py_TYPE(text)->tp_name);
    return false;
  }
  const auto size = static_cast<std::size_t>(view.len);
  char* out = small_;
  if (size > kSmall) {
    heap_ = static_cast<char*>(std::malloc(size));
    if (heap_ == nullptr) {
      PyBuffer_Release(&view);
      PyErr_NoMemory();
      return false;
    }
    out = heap_;
  }
  if (size != 0) std::memcpy(out, view.buf, size);
  PyBuffer_Release(&view);
  data_ = out;
  size_ = size;
  return true;
}

void RaiseMalformed(unsigned mode, const char* input, std::size_t size, std::size_t at, unsigned long long offset) {
  const std::string reason = std::string((mode & UESCAPE_FROM_GBK) ? "not code page 936 at byte " : "not UTF-8 at byte ") +
                             std::to_string(offset) + " (counted from 0)";
  // `at` is clamped to the bytes given; at the end (at == size) the error's range is empty, from
  // size to size.
  const std::size_t start = std::min(at, size);
  PyObject* const error =
      PyUnicodeDecodeError_Create(EncodingName(mode), input, static_cast<Py_ssize_t>(size), static_cast<Py_ssize_t>(start),
                                  static_cast<Py_ssize_t>(std::min(start + 1, size)), reason.c_str());
  if (error != nullptr) {
    PyErr_SetObject(PyExc_UnicodeDecodeError, error);
    Py_DECREF(error);
  }
}

}  // namespace uescape::python
