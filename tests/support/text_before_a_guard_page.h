// A copy of a text that ends right before a page the process may not
// touch, so that a read past its end stops the test at once, in an
// optimised build too, where no sanitizer looks (an ordinary string has
// its terminating NUL and often more room after it, which such a read
// finds quietly). On POSIX systems; elsewhere an ordinary copy.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace uescape::testing {

class TextBeforeAGuardPage {
 public:
  explicit TextBeforeAGuardPage(std::string_view text) {
#if defined(__unix__)
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t readable = (text.size() + page - 1) / page * page;
    size_ = readable + page;
    void* const mapped = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED && mprotect(static_cast<char*>(mapped) + readable, page, PROT_NONE) == 0) {
      mapped_ = static_cast<char*>(mapped);
      char* const start = mapped_ + readable - text.size();
      if (!text.empty()) std::memcpy(start, text.data(), text.size());
      view_ = std::string_view(start, text.size());
      return;
    }
    if (mapped != MAP_FAILED) munmap(mapped, size_);
#endif
    copy_ = text;
    view_ = copy_;
  }
  ~TextBeforeAGuardPage() {
#if defined(__unix__)
    if (mapped_) munmap(mapped_, size_);
#endif
  }
  TextBeforeAGuardPage(const TextBeforeAGuardPage&) = delete;
  TextBeforeAGuardPage& operator=(const TextBeforeAGuardPage&) = delete;

  std::string_view view() const { return view_; }

 private:
#if defined(__unix__)
  char* mapped_ = nullptr;
  std::size_t size_ = 0;
#endif
  std::string copy_;
  std::string_view view_;
};

}  // namespace uescape::testing
