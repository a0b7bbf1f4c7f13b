// What the library's calls give where an allocation inside them fails.
// With exceptions, the C++ runtime's std::bad_alloc (from the tables the
// first conversion makes) is caught at the call's edge and becomes the
// status `failed`: nothing throws past a C function. Where the C++ runtime
// is built without exceptions (WebAssembly), such an allocation ends the
// module's run instead, which the JavaScript package reports as a
// RangeError; it makes the tables when it is loaded, before any call.
#pragma once

namespace uescape::library {

template <typename Result, typename Call>
Result ReturningOnAllocationFailure(Result failed, Call call) {
#if defined(__cpp_exceptions)
  try {
    return call();
  } catch (...) {
    // Nothing but an allocation throws in the library's calls.
    return failed;
  }
#else
  static_cast<void>(failed);
  return call();
#endif
}

}  // namespace uescape::library
