#include "conversions.h"

#include "input_bytes.h"
#include "conversions/piece_conversion.h"
#include "libuescape/allocation_failure.h"
#include "libuescape/mode.h"
#include "str_text.h"
#include "window_escapes_of_str.h"
#include "uescape.h"

namespace uescape::python {
namespace {

// The library's one call (uescape_convert) as the module makes it: the
// mode is read once, for the room and the conversion both, and the
// arguments that the module has already checked are not checked again.
// A short text's call is mostly such costs.
struct OneCall {
  explicit OneCall(unsigned flags) : mode(*library::ModeOf(flags)), converter(mode) {}

  std::size_t Room(std::size_t bytes) const { return library::OutputRoomOf(mode, bytes); }

  uescape_result Convert(const char* input, std::size_t size, char* output) const {
    return library::ReturningOnAllocationFailure(uescape_result{UESCAPE_NO_MEMORY, 0, 0}, [&] {
      const PieceResult result = converter.Convert(std::string_view(input, size), PieceState{}, true, output);
      const auto written = static_cast<std::size_t>(result.end - output);
      if (result.malformedAt) return uescape_result{UESCAPE_MALFORMED, static_cast<std::size_t>(*result.malformedAt), written};
      return uescape_result{UESCAPE_OK, size, written};
    });
  }

  ConversionMode mode;
  PieceConverter converter;
};

PyObject* OwnEscapesOfStr(PyObject* text, AnswerKind kind) {
  // ASCII is its own escapes: an exact str is its own answer, as it cannot change.
  if (kind == AnswerKind::kEscapes && PyUnicode_IS_ASCII(text) && PyUnicode_CheckExact(text)) {
    Py_INCREF(text);
    return text;
  }
  const StrData characters{PyUnicode_DATA(text), static_cast<int>(PyUnicode_KIND(text)),
                           static_cast<std::size_t>(PyUnicode_GET_LENGTH(text))};
  if (characters.length * static_cast<std::size_t>(characters.kind) >= kLeastUnlocked) {
    // A long text: one pass, with the GIL released, into a str with room
    // for the most it could take, cut to what it took.
    Answer answer(kind);
    if (!answer.Reserve(OwnEscapesRoom(characters), Placement::kStraight)) return nullptr;
    std::ptrdiff_t length;
    Py_BEGIN_ALLOW_THREADS length = WriteOwnEscapesInRoom(characters, answer.data());
    Py_END_ALLOW_THREADS
    if (length < 0) {
      Py_ssize_t ignored;
      PyUnicode_AsUTF8AndSize(text, &ignored);  // raises the UnicodeEncodeError that names the surrogate
      return nullptr;
    }
    return answer.Take(static_cast<std::size_t>(length));
  }
  // A short one: counted first, then written into a str of its exact size.
  const std::ptrdiff_t length = OwnEscapesLength(characters);
  if (length < 0) {
    Py_ssize_t ignored;
    PyUnicode_AsUTF8AndSize(text, &ignored);
    return nullptr;
  }
  Answer answer(kind);
  if (!answer.Reserve(static_cast<std::size_t>(length), Placement::kExact)) return nullptr;
  WriteOwnEscapes(characters, answer.data(), static_cast<std::size_t>(length));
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

namespace {

// The window's escapes of a short str, from its code points; none where
// one of its characters asks for the general way.
PyObject* WindowEscapesOfShortStr(PyObject* text, AnswerKind kind) {
  const StrData characters{PyUnicode_DATA(text), static_cast<int>(PyUnicode_KIND(text)),
                           static_cast<std::size_t>(PyUnicode_GET_LENGTH(text))};
  if (characters.length * static_cast<std::size_t>(characters.kind) >= kLeastUnlocked) return nullptr;
  Answer answer(kind);
  if (!answer.Reserve(WindowEscapesRoom(characters), Placement::kWhereItFits)) return nullptr;
  const std::ptrdiff_t length = library::ReturningOnAllocationFailure(std::ptrdiff_t{-2}, [&] {
    return WriteWindowEscapes(characters, answer.data());
  });
  if (length == -2) {
    PyErr_NoMemory();
    return nullptr;
  }
  return length < 0 ? nullptr : answer.Take(static_cast<std::size_t>(length));
}

}  // namespace

PyObject* ConvertWhole(PyObject* text, unsigned mode, AnswerKind kind) {
  if (PyUnicode_Check(text) && mode == UESCAPE_OWN_ESCAPES) return OwnEscapesOfStr(text, kind);
  if (PyUnicode_Check(text) && mode == UESCAPE_WINDOW_ESCAPES) {
    if (PyObject* const escapes = WindowEscapesOfShortStr(text, kind)) return escapes;
    if (PyErr_Occurred()) return nullptr;
  }
  InputBytes input;
  if (!input.Read(text, mode)) return nullptr;
  OneCall call(mode);
  Answer answer(kind);
  if (!answer.Reserve(call.Room(input.size()), Placement::kStraight)) return nullptr;
  uescape_result result;
  if (input.size() >= kLeastUnlocked) {
    Py_BEGIN_ALLOW_THREADS result = call.Convert(input.data(), input.size(), answer.data());
    Py_END_ALLOW_THREADS
  } else {
    result = call.Convert(input.data(), input.size(), answer.data());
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
