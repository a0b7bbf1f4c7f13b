// The library's modes from the names that Python callers give: escapes
// "window" or "own", lines, and an encoding by any of the labels that the
// filter takes (UTF-8's and GBK's, in any case).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace uescape::python {

// Made once, when the module is loaded: the names that calls give most,
// compared by identity before they are compared by text.
bool MakeModeNames();

// Sets `mode` from the arguments of convert(), or returns false with
// TypeError or ValueError set.
bool ConversionMode(PyObject* escapes, PyObject* lines, PyObject* encoding, unsigned* mode);
// Sets `mode` from decode()'s encoding.
bool DecodingMode(PyObject* encoding, unsigned* mode);

// The name of the input's encoding in a mode, as UnicodeDecodeError gives it.
const char* EncodingName(unsigned mode);

}  // namespace uescape::python
