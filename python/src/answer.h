// Where a call's output goes and the object it becomes: the one way out
// of every function. Escapes (ASCII) become a str, or bytes for the
// codecs, written straight into the new object where they are long;
// decoded text (UTF-8) becomes a str. Short output is written on the stack
// and copied once into an object of its exact size.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>

namespace uescape::python {

enum class AnswerKind { kEscapes, kEscapeBytes, kText };

// Where the output is written while it is made.
enum class Placement {
  kWhereItFits,  // the stack, else the heap (a stream's, which may grow)
  kStraight,     // long escapes in the object, cut to size at the end
  kExact,        // escapes of a size known beforehand, in the object
};

class Answer {
 public:
  explicit Answer(AnswerKind kind) : kind_(kind) {}
  ~Answer();
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;

  // Room for `bytes`, with the GIL held. False with MemoryError set.
  bool Reserve(std::size_t bytes, Placement placement);
  // More room, keeping what was written; needs no GIL (never in an
  // object). False where memory cannot be had.
  bool Grow(std::size_t bytes);

  char* data() const { return data_; }
  std::size_t room() const { return room_; }

  // The object holding the first `written` bytes, or null with an error.
  PyObject* Take(std::size_t written);

 private:
  static constexpr std::size_t kSmall = 4096;
  AnswerKind kind_;
  char small_[kSmall];
  char* data_ = nullptr;
  std::size_t room_ = 0;
  char* heap_ = nullptr;
  PyObject* object_ = nullptr;
};

}  // namespace uescape::python
