// Linked only into the test build of the program: makes the allocation of
// texts fail on demand, so that tests can see the fatal error report that
// running out of memory brings. The environment variable
// UESCAPE_TEST_REFUSE_ALLOCATIONS_FROM names a size in bytes; every text
// allocation of at least that size is refused. The shipped program has no
// such switch: it does not contain this file.
#include <cstdlib>
#include <new>

namespace {

// Read at each allocation, not once: a test may set the variable after
// the toolkit's own start-up has already allocated this way.
std::size_t RefuseFrom() {
  const char* setting = std::getenv("UESCAPE_TEST_REFUSE_ALLOCATIONS_FROM");
  return setting != nullptr ? static_cast<std::size_t>(std::strtoull(setting, nullptr, 10)) : 0;
}

}  // namespace

// Texts allocate through the no-throw form; everything else is untouched.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  const std::size_t refuseFrom = RefuseFrom();
  if (refuseFrom != 0 && bytes >= refuseFrom) return nullptr;
#ifdef __cpp_exceptions
  try {
    return ::operator new(bytes);
  } catch (...) {
    return nullptr;
  }
#else
  // Where the C++ library is built without exceptions, its operator new
  // stops the program when memory runs out; the C library's answers null,
  // and every form of delete gives its memory back.
  return std::malloc(bytes == 0 ? 1 : bytes);
#endif
}
