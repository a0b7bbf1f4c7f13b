/*
 * Matches a vectorcall's arguments to named parameters. Positional values fill the first slots,
 * then each keyword name finds its slot by text, and a given flag for each slot catches duplicates
 * and missing required ones, raising the TypeError that Python itself would.
 */
#include "call_arguments.h"

#include <cstring>

namespace uescape::python {

bool TakeArguments(const char* function, PyObject* const* arguments, Py_ssize_t count, PyObject* names,
                   Parameter* parameters, int parameterCount, int positional, int required) {
  if (count > positional) {
    PyErr_Format(PyExc_TypeError, "%s() takes %d positional argument%s but %zd were given", function, positional,
                 positional == 1 ? "" : "s", count);
    return false;
  }
  for (Py_ssize_t i = 0; i < count; ++i) parameters[i].value = arguments[i];
  bool given[16] = {};
  for (Py_ssize_t i = 0; i < count; ++i) given[i] = true;
  const Py_ssize_t named = names == nullptr ? 0 : PyTuple_GET_SIZE(names);
  // Keyword values follow the positional ones in `arguments`, in the order of `names`: the k-th
  // name's value is arguments[count + k].
  for (Py_ssize_t k = 0; k < named; ++k) {
    PyObject* const name = PyTuple_GET_ITEM(names, k);
    const char* const text = PyUnicode_AsUTF8(name);
    if (text == nullptr) return false;
    int found = -1;
    for (int p = 0; p < parameterCount; ++p) {
      if (std::strcmp(parameters[p].name, text) == 0) found = p;
    }
    if (found < 0) {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%s'", function, text);
      return false;
    }
    if (given[found]) {
      PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", function, text);
      return false;
    }
    given[found] = true;
    parameters[found].value = arguments[count + k];
  }
  // Only the first `required` slots are checked; later ones keep their defaults when not given.
  for (int p = 0; p < required; ++p) {
    if (!given[p]) {
      PyErr_Format(PyExc_TypeError, "%s() missing 1 required positional argument: '%s'", function,
                   parameters[p].name);
      return false;
    }
  }
  return true;
}

}  // namespace uescape::python
