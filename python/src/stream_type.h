// uescape._uescape.Stream: a text in pieces through the library's stream,
// in a mode of the library's (the package's Converter, Decoder and
// codecs make it). One thread at a time uses it; the others wait. It
// pickles with what it holds of its text, so that a conversion in pieces
// can move between processes.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace uescape::python {

// Adds the type to the module; false with an error set.
bool AddStreamType(PyObject* module);

}  // namespace uescape::python
