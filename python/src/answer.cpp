/*
 * Keeps a call's output in its own 4096-byte array, a heap block, or a new str or bytes written in
 * place, then makes the returned object from it. Reserve picks the place once, Grow moves array or
 * heap output to a larger heap block, and Take hands over the object it made, cut to size, or
 * copies the bytes into a new one. Decoded text is never placed in an object.
 */
#include "answer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace uescape::python {
namespace {

// Output of many megabytes is written once, from its start to its end:
// where the system gives huge pages on request, its memory comes in 2 MiB
// at a time, not faulted in 4 KiB by 4 KiB.
void AskForHugePages(char* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only ranges of 8 MiB or more are advised, cut inward to 2 MiB boundaries: data at 0x1000 with
  // 8 MiB gives start 0x200000 and end 0x800000, so 6 MiB is advised.
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (bytes < 4 * kHuge) return;
  const auto start = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);  // a hint: its failure changes nothing
#else
  static_cast<void>(data);
  static_cast<void>(bytes);
#endif
}

}  // namespace

// Frees whatever Take did not hand over.
Answer::~Answer() {
  std::free(heap_);
  Py_XDECREF(object_);
}

bool Answer::Reserve(std::size_t bytes, Placement placement) {
  if (bytes > static_cast<std::size_t>(PY_SSIZE_T_MAX)) {
    PyErr_NoMemory();
    return false;
  }
  // Only escapes go into an object, never text, which Take decodes from UTF-8: kExact at any size,
  // kStraight above 4096 bytes (5000 bytes go to an object, 100 to the array).
  const bool inObject = kind_ != AnswerKind::kText &&
                        (placement == Placement::kExact || (placement == Placement::kStraight && bytes > kSmall));
  if (!inObject && bytes <= kSmall) {
    data_ = small_;
    room_ = kSmall;
    return true;
  }
  if (inObject) {
    object_ = kind_ == AnswerKind::kEscapes ? PyUnicode_New(static_cast<Py_ssize_t>(bytes), 127)
                                            : PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(bytes));
    if (object_ == nullptr) return false;
    data_ = kind_ == AnswerKind::kEscapes ? static_cast<char*>(PyUnicode_DATA(object_)) : PyBytes_AS_STRING(object_);
    room_ = bytes;
    AskForHugePages(data_, bytes);
    return true;
  }
  if (!Grow(bytes)) {
    PyErr_NoMemory();
    return false;
  }
  return true;
}

bool Answer::Grow(std::size_t bytes) {
  char* const grown = static_cast<char*>(std::realloc(heap_, bytes));
  if (grown == nullptr) return false;
  // The first move from the array to the heap carries over what was written there, at most its
  // 4096 bytes.
  if (heap_ == nullptr && data_ == small_) std::memcpy(grown, small_, bytes < kSmall ? bytes : kSmall);
  heap_ = data_ = grown;
  room_ = bytes;
  return true;
}

PyObject* Answer::Take(std::size_t written) {
  const auto size = static_cast<Py_ssize_t>(written);
  if (object_ != nullptr) {
    PyObject* object = object_;
    object_ = nullptr;
    if (written == room_) return object;
    const int resized = kind_ == AnswerKind::kEscapes ? PyUnicode_Resize(&object, size) : _PyBytes_Resize(&object, size);
    return resized == 0 ? object : nullptr;  // a failed resize has dropped it
  }
  switch (kind_) {
    case AnswerKind::kEscapes: {
      PyObject* const text = PyUnicode_New(size, 127);
      if (text != nullptr && written != 0) std::memcpy(PyUnicode_DATA(text), data_, written);
      return text;
    }
    case AnswerKind::kEscapeBytes:
      return PyBytes_FromStringAndSize(data_, size);
    case AnswerKind::kText:
    default:
      return PyUnicode_DecodeUTF8(data_, size, "strict");
  }
}

}  // namespace uescape::python
