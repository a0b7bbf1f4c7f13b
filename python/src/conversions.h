// The conversions of a whole text, as the module's functions and the
// codecs call them: own escapes of a str straight from its characters,
// everything else through the library's one call.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "answer.h"

namespace uescape::python {

// The output of `text` (a str or bytes-like) in the library's `mode`, as
// `kind` asks; null with an error set.
PyObject* ConvertWhole(PyObject* text, unsigned mode, AnswerKind kind);

// Sets the error for a status of the library's other than UESCAPE_OK and
// UESCAPE_MALFORMED.
void RaiseStatus(int status);

}  // namespace uescape::python
