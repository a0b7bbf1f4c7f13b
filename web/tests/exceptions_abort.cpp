// The WebAssembly builds have no exceptions: a throw, which the tests'
// UTF-8 reader (utfcpp) compiles in for input it does not expect, ends the
// test program at once instead, as a failure.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" void* __cxa_allocate_exception(std::size_t) {
  std::fputs("an exception was thrown, and this build has none\n", stderr);
  std::abort();
}

extern "C" void __cxa_throw(void*, void*, void (*)(void*)) {
  std::fputs("an exception was thrown, and this build has none\n", stderr);
  std::abort();
}
