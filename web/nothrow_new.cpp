// Texts ask for memory in the form that returns null when there is none,
// so that running out of memory ends in the fatal error report. The C++
// library of this platform is built without exceptions, and its own form
// of this operator stops the program instead; this one asks the C library
// directly, whose memory every form of delete gives back.
#include <cstdlib>
#include <new>

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return std::malloc(bytes == 0 ? 1 : bytes);
}
