#include "conversions.h"

#include "input_bytes.h"
#include "str_text.h"
#include "uescape.h"

namespace uescape::python {
namespace {

PyObject* OwnEscapesOfStr(PyObject* text, AnswerKind kind) {
  // ASCII is its own escapes: an exact str is its own answer, as it cannot change.
  if (kind == AnswerKind::kEscapes && PyUnicode_IS_ASCII(text) && PyUnicode_CheckExact(text)) {
    Py_INCREF(text);
    return text;
  }
  const StrData characters{PyUnicode_DATA(text), static_cast<int>(PyUnicode_KIND(text)),
                           static_cast<std::size_t>(PyUnicode_GET_LENGTH(text))};
  const bool unlocked = characters.length * static_cast<std::size_t>(characters.kind) >= kLeastUnlocked;
  std::ptrdiff_t length;
  if (unlocked) {
    Py_BEGIN_ALLOW_THREADS length = OwnEscapesLength(characters);
    Py_END_ALLOW_THREADS
  } else {
    length = OwnEscapesLength(characters);
  }
  if (length < 0) {
    Py_ssize_t ignored;
    PyUnicode_AsUTF8AndSize(text, &ignored);  // raises the UnicodeEncodeError that names the surrogate
    return nullptr;
  }
  Answer answer(kind);
  if (!answer.Reserve(static_cast<std::size_t>(length), Placement::kExact)) return nullptr;
  if (unlocked) {
    Py_BEGIN_ALLOW_THREADS WriteOwnEscapes(characters, answer.data());
    Py_END_ALLOW_THREADS
  } else {
    WriteOwnEscapes(characters, answer.data());
  }
  return answer.Take(static_cast<std::size_t>(length));
}

}  // namespace

void RaiseStatus(int status) {
  if (status == UESCAPE_NO_MEMORY) {
    PyErr_NoMemory();
  } else {
    PyErr_SetString(PyExc_ValueError, uescape_status_text(status));
  }
}

PyObject* ConvertWhole(PyObject* text, unsigned mode, AnswerKind kind) {
  if (PyUnicode_Check(text) && mode == UESCAPE_OWN_ESCAPES) return OwnEscapesOfStr(text, kind);
  InputBytes input;
  if (!input.Read(text, mode)) return nullptr;
  Answer answer(kind);
  if (!answer.Reserve(uescape_output_room(mode, input.size()), Placement::kStraight)) return nullptr;
  uescape_result result;
  if (input.size() >= kLeastUnlocked) {
    Py_BEGIN_ALLOW_THREADS result = uescape_convert(mode, input.data(), input.size(), answer.data(), answer.room());
    Py_END_ALLOW_THREADS
  } else {
    result = uescape_convert(mode, input.data(), input.size(), answer.data(), answer.room());
  }
  if (result.status == UESCAPE_MALFORMED) {
    RaiseMalformed(mode, input.data(), input.size(), result.read, result.read);
    return nullptr;
  }
  if (result.status != UESCAPE_OK) {
    RaiseStatus(result.status);
    return nullptr;
  }
  return answer.Take(result.written);
}

}  // namespace uescape::python
