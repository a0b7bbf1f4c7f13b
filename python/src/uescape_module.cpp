// uescape._uescape: the library's calls for Python, in CPython's own C
// API. The module's functions are these (the package gives them out as
// they are), called with vectorcall: no wrapper in Python and no binding
// layer stands between a call and the conversion, which matters where a
// caller converts many short texts (a column, a log line, a key). A str is
// read in its own form and the answer is written straight into the new
// str; the GIL is released for long texts; what the library says is
// raised as Python's errors: UnicodeDecodeError for input that is not in
// its encoding, MemoryError, ValueError for a bad argument.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "call_arguments.h"
#include "conversions.h"
#include "mode_names.h"
#include "stream_type.h"
#include "uescape.h"

namespace {

using uescape::python::AnswerKind;
using uescape::python::ConvertWhole;
using uescape::python::Parameter;
using uescape::python::TakeArguments;

// text may be passed by position; escapes, lines and encoding are combined by ConversionMode into
// one library mode, and ConvertWhole answers with a str of escapes.
PyObject* Convert(PyObject*, PyObject* const* arguments, Py_ssize_t count, PyObject* names) {
  Parameter parameters[] = {{"text", nullptr}, {"escapes", nullptr}, {"lines", nullptr}, {"encoding", nullptr}};
  if (!TakeArguments("convert", arguments, count, names, parameters, 4, 1, 1)) return nullptr;
  unsigned mode;
  if (!uescape::python::ConversionMode(parameters[1].value, parameters[2].value, parameters[3].value, &mode)) {
    return nullptr;
  }
  return ConvertWhole(parameters[0].value, mode, AnswerKind::kEscapes);
}

// encoding alone chooses the decoding mode; the answer is the text with its escapes replaced.
PyObject* Decode(PyObject*, PyObject* const* arguments, Py_ssize_t count, PyObject* names) {
  Parameter parameters[] = {{"text", nullptr}, {"encoding", nullptr}};
  if (!TakeArguments("decode", arguments, count, names, parameters, 2, 1, 1)) return nullptr;
  unsigned mode;
  if (!uescape::python::DecodingMode(parameters[1].value, &mode)) return nullptr;
  return ConvertWhole(parameters[0].value, mode, AnswerKind::kText);
}

// The codecs' calls: (output, input length) as codecs.CodecInfo wants,
// strict errors only.
bool StrictErrors(PyObject* errors) {
  // A null errors means the caller left it out. Only exactly "strict" passes; "ignore", or a
  // non-str value, raises ValueError.
  if (errors == nullptr || (PyUnicode_Check(errors) && PyUnicode_CompareWithASCIIString(errors, "strict") == 0)) {
    return true;
  }
  PyErr_Format(PyExc_ValueError, "the uescape codecs take errors='strict' only, not %R", errors);
  return false;
}

// name is used in argument errors. The length returned is that of the whole input, since the
// conversion always consumes all of it.
PyObject* CodecCall(const char* name, unsigned mode, AnswerKind kind, PyObject* const* arguments, Py_ssize_t count,
                    PyObject* names) {
  Parameter parameters[] = {{"input", nullptr}, {"errors", nullptr}};
  if (!TakeArguments(name, arguments, count, names, parameters, 2, 2, 1) || !StrictErrors(parameters[1].value)) {
    return nullptr;
  }
  PyObject* const input = parameters[0].value;
  // A str counts its code points; any other object counts by PyObject_Length, e.g. the byte count
  // of bytes, which is -1 with an error set for an object that has no length.
  const Py_ssize_t length = PyUnicode_Check(input) ? PyUnicode_GET_LENGTH(input) : PyObject_Length(input);
  if (length < 0) return nullptr;
  PyObject* const output = ConvertWhole(input, mode, kind);
  if (output == nullptr) return nullptr;
  // "N" moves output's reference into the tuple, and "n" takes a Py_ssize_t.
  return Py_BuildValue("Nn", output, length);
}

// The codec calls differ only in their fixed mode and answer kind: the two encoders give escapes
// as bytes, the decoder gives text.
PyObject* EncodeWindow(PyObject*, PyObject* const* arguments, Py_ssize_t count, PyObject* names) {
  return CodecCall("encode", UESCAPE_WINDOW_ESCAPES, AnswerKind::kEscapeBytes, arguments, count, names);
}
PyObject* EncodeOwn(PyObject*, PyObject* const* arguments, Py_ssize_t count, PyObject* names) {
  return CodecCall("encode", UESCAPE_OWN_ESCAPES, AnswerKind::kEscapeBytes, arguments, count, names);
}
PyObject* DecodeEscapes(PyObject*, PyObject* const* arguments, Py_ssize_t count, PyObject* names) {
  return CodecCall("decode", UESCAPE_DECODE, AnswerKind::kText, arguments, count, names);
}

// The modes for the package's classes, from the names their callers give.
PyObject* ConversionModeOf(PyObject*, PyObject* const* arguments, Py_ssize_t count, PyObject* names) {
  Parameter parameters[] = {{"escapes", nullptr}, {"lines", nullptr}, {"encoding", nullptr}};
  unsigned mode;
  if (!TakeArguments("conversion_mode", arguments, count, names, parameters, 3, 3, 0) ||
      !uescape::python::ConversionMode(parameters[0].value, parameters[1].value, parameters[2].value, &mode)) {
    return nullptr;
  }
  return PyLong_FromUnsignedLong(mode);
}
PyObject* DecodingModeOf(PyObject*, PyObject* const* arguments, Py_ssize_t count, PyObject* names) {
  Parameter parameters[] = {{"encoding", nullptr}};
  unsigned mode;
  if (!TakeArguments("decoding_mode", arguments, count, names, parameters, 1, 1, 0) ||
      !uescape::python::DecodingMode(parameters[0].value, &mode)) {
    return nullptr;
  }
  return PyLong_FromUnsignedLong(mode);
}

// Fastcall functions do not have PyCFunction's signature; they are cast through a plain function
// pointer type and called correctly only because kFast marks them.
template <typename Function>
PyCFunction Fast(Function function) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

constexpr int kFast = METH_FASTCALL | METH_KEYWORDS;

// As a METH_NOARGS function its second argument is always null.
PyObject* SimdTarget(PyObject*, PyObject*) { return PyUnicode_FromString(uescape_simd_target()); }

// Each docstring opens with "name(signature)\n--\n\n", the form CPython turns into
// __text_signature__ for inspect.signature.
PyMethodDef kFunctions[] = {
    {"convert", Fast(Convert), kFast,
     "convert($module, text, *, escapes='window', lines=False, encoding='utf-8')\n--\n\n"
     "Returns the escapes of the whole ``text`` as a ``str``.\n\n"
     "``text`` is a ``str`` (read as UTF-8) or bytes-like (UTF-8, or code\n"
     "page 936 with ``encoding=\"gbk\"``; the filter's names for the two\n"
     "encodings are taken too, in any case: \"utf8\", \"gb2312\", \"cp936\"...).\n"
     "``escapes`` is ``\"window\"`` (the output box's) or ``\"own\"`` (each\n"
     "character's own code point's). ``lines=True`` (the window's escapes\n"
     "only) converts each line as a text of its own and ends its escapes\n"
     "with a line feed.\n\n"
     "Raises ``UnicodeDecodeError`` for bytes that are not in their\n"
     "encoding, ``ValueError`` for an unknown kind or encoding, and\n"
     "``MemoryError``."},
    {"decode", Fast(Decode), kFast,
     "decode($module, text, *, encoding='utf-8')\n--\n\n"
     "Returns ``text`` with each \\uXXXX escape replaced by its character.\n\n"
     "A high and a low surrogate's escapes, one right after the other, give\n"
     "the one character they stand for; everything else stands as it is (a\n"
     "\\u without four hexadecimal digits, a lone surrogate's escape, a\n"
     "backslash before anything else). ``text`` is a ``str`` or bytes-like\n"
     "(UTF-8, or code page 936 with ``encoding=\"gbk\"``)."},
    {"simd_target", SimdTarget, METH_NOARGS,
     "simd_target($module, /)\n--\n\n"
     "The SIMD target the conversions run on: the best that this processor\n"
     "runs (\"avx512vbmi2\", \"avx512\", \"avx2\", \"sse4\", \"ssse3\" on x86-64, \"portable\"\n"
     "everywhere), chosen once when the module is loaded, or the one that\n"
     "the environment variable UESCAPE_SIMD names, where this processor\n"
     "runs it. Every target gives the same escapes."},
    {"encode_window", Fast(EncodeWindow), kFast, "The codec uescape's encoder: (escapes as bytes, length)."},
    {"encode_own", Fast(EncodeOwn), kFast, "The codec uescape-own's encoder: (escapes as bytes, length)."},
    {"decode_escapes", Fast(DecodeEscapes), kFast, "The codecs' decoder: (text, length)."},
    {"conversion_mode", Fast(ConversionModeOf), kFast, "The library's mode for convert()'s arguments."},
    {"decoding_mode", Fast(DecodingModeOf), kFast, "The library's mode for decode()'s encoding."},
    {nullptr, nullptr, 0, nullptr},
};

// An m_size of -1 declares a module that keeps its state in globals and does not support
// sub-interpreters.
PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT, "_uescape", "UEscape's conversions (libuescape) for Python; see the package uescape.", -1,
    kFunctions, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__uescape(void) {
  // Mode names are built before the module exists; if that fails, the module is never created.
  if (!uescape::python::MakeModeNames()) return nullptr;
  PyObject* const module = PyModule_Create(&kModule);
  if (module == nullptr) return nullptr;
  // The chain stops at the first failing addition, and the half-built module is released.
  if (PyModule_AddStringConstant(module, "__version__", uescape_version()) != 0 ||
      PyModule_AddIntConstant(module, "WINDOW_ESCAPES", UESCAPE_WINDOW_ESCAPES) != 0 ||
      PyModule_AddIntConstant(module, "OWN_ESCAPES", UESCAPE_OWN_ESCAPES) != 0 ||
      PyModule_AddIntConstant(module, "DECODE", UESCAPE_DECODE) != 0 || !uescape::python::AddStreamType(module)) {
    Py_DECREF(module);
    return nullptr;
  }
  return module;
}
