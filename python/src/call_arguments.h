// The arguments of a call made with CPython's vectorcall (METH_FASTCALL |
// METH_KEYWORDS): the positional ones, then the keywords by name, with the
// TypeErrors that a function written in Python would raise.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace uescape::python {

struct Parameter {
  const char* name;
  PyObject* value;  // borrowed; left as it was (the default) when not given
};

// Fills `parameters` from the call: the first `positional` of them may be
// given by position (all of them by name), and the first `required` must
// be given. Returns false with a TypeError set.
bool TakeArguments(const char* function, PyObject* const* arguments, Py_ssize_t count, PyObject* names,
                   Parameter* parameters, int parameterCount, int positional, int required);

}  // namespace uescape::python
