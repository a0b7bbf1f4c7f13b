// A compiled message catalogue (.mo, as GNU msgfmt writes it), read
// whole, for a system whose C library has no gettext: Windows. The file is
// the one the Debian package ships, so both systems take their
// translations from one catalogue.
//
// The format: a header of 32-bit words (magic 0x950412de in the file's
// byte order, revision, count N, offset of the table of originals, offset
// of the table of translations), each table N pairs (length, offset) of
// NUL-terminated strings. A catalogue that breaks any of this, or whose
// header names a character set other than UTF-8, is refused as a whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace uescape::cli {

class MoCatalogue {
 public:
  // The catalogue in `bytes`, or nothing where they are not one.
  static std::optional<MoCatalogue> Parse(std::string bytes);

  MoCatalogue(MoCatalogue&& other) noexcept;
  MoCatalogue& operator=(MoCatalogue&&) = delete;

  // The translation of `message`, NUL-terminated and living as long as the
  // catalogue, or null where it has none (or an empty one). Allocates
  // nothing.
  const char* Find(std::string_view message) const;

 private:
  MoCatalogue() = default;

  std::string bytes_;
  // Views into bytes_: the original, and the offset of its translation.
  std::unordered_map<std::string_view, std::size_t> translations_;
};

}  // namespace uescape::cli
