/*
 * Turns the arguments of convert() and decode() into the library's mode bits: the escapes name
 * picks window or own escapes, a true lines adds UESCAPE_LINES, and the encoding label adds
 * UESCAPE_FROM_GBK for GBK and nothing for UTF-8. MakeModeNames must make the three interned names
 * before any mode is read, since Is and AddEncoding compare against them.
 */
#include "mode_names.h"

#include <optional>
#include <string_view>

#include "cp936/encoding_labels.h"
#include "uescape.h"

namespace uescape::python {
namespace {

PyObject* window;
PyObject* own;
PyObject* utf8;

bool Is(PyObject* given, PyObject* name) {
  return given == name || (PyUnicode_Check(given) && PyUnicode_Compare(given, name) == 0);
}

// Adds the encoding to `mode`: nothing for UTF-8, UESCAPE_FROM_GBK for GBK.
bool AddEncoding(PyObject* encoding, unsigned* mode) {
  // A missing encoding or the interned "utf-8" itself means UTF-8, without a label lookup.
  if (encoding == nullptr || encoding == utf8) return true;
  if (!PyUnicode_Check(encoding)) {
    PyErr_Format(PyExc_TypeError, "encoding must be a str, not %.100s", Py_TYPE(encoding)->tp_name);
    return false;
  }
  Py_ssize_t size;
  const char* const label = PyUnicode_AsUTF8AndSize(encoding, &size);
  if (label == nullptr) return false;
  const std::string_view text(label, static_cast<std::size_t>(size));
  // Any known label other than GBK's leaves the mode unchanged.
  if (const std::optional<TextEncoding> named = EncodingOfLabel(text)) {
    if (*named == TextEncoding::kGbk) *mode |= UESCAPE_FROM_GBK;
    return true;
  }
  if (NamesGb18030(text)) {
    PyErr_Format(PyExc_ValueError,
                 "encoding %R is GB 18030, GBK's four-byte superset, which uescape does not read; "
                 "name GBK (\"gbk\", \"gb2312\", \"cp936\") where the text is GBK",
                 encoding);
    return false;
  }
  PyErr_Format(PyExc_ValueError, "unknown encoding %R: UTF-8 or GBK, by any of their labels (\"utf-8\", \"utf8\", "
               "\"gbk\", \"gb2312\", \"cp936\", ...)", encoding);
  return false;
}

}  // namespace

bool MakeModeNames() {
  window = PyUnicode_InternFromString("window");
  own = PyUnicode_InternFromString("own");
  utf8 = PyUnicode_InternFromString("utf-8");
  return window != nullptr && own != nullptr && utf8 != nullptr;
}

bool ConversionMode(PyObject* escapes, PyObject* lines, PyObject* encoding, unsigned* mode) {
  // No escapes argument means window escapes.
  if (escapes == nullptr || Is(escapes, window)) {
    *mode = UESCAPE_WINDOW_ESCAPES;
  } else if (Is(escapes, own)) {
    *mode = UESCAPE_OWN_ESCAPES;
  } else if (!PyUnicode_Check(escapes)) {
    PyErr_Format(PyExc_TypeError, "escapes must be a str, not %.100s", Py_TYPE(escapes)->tp_name);
    return false;
  } else {
    PyErr_Format(PyExc_ValueError, "escapes must be \"window\" or \"own\", not \"%U\"", escapes);
    return false;
  }
  // lines is tested by Python truth, so any object may be given; False and absence skip the test,
  // and an error from the truth test is passed on.
  if (lines != nullptr && lines != Py_False) {
    const int on = PyObject_IsTrue(lines);
    if (on < 0) return false;
    if (on) {
      if (*mode == UESCAPE_OWN_ESCAPES) {
        PyErr_SetString(PyExc_ValueError, "lines has no meaning with own escapes");
        return false;
      }
      *mode |= UESCAPE_LINES;
    }
  }
  return AddEncoding(encoding, mode);
}

bool DecodingMode(PyObject* encoding, unsigned* mode) {
  *mode = UESCAPE_DECODE;
  return AddEncoding(encoding, mode);
}

// GBK input is named "gbk" in the error, whatever label the caller gave.
const char* EncodingName(unsigned mode) { return (mode & UESCAPE_FROM_GBK) ? "gbk" : "utf-8"; }

}  // namespace uescape::python
