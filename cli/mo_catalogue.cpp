#include "cli/mo_catalogue.h"

#include <cstdint>

namespace uescape::cli {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;

class Words {
 public:
  Words(const std::string& bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}

  // The 32-bit word at `offset`, where the bytes hold one there.
  std::optional<std::uint32_t> At(std::uint64_t offset) const {
    if (offset + 4 > bytes_.size()) return std::nullopt;
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
      const auto byte = static_cast<unsigned char>(bytes_[offset + (swapped_ ? i : 3 - i)]);
      word = (word << 8) | byte;
    }
    return word;
  }

 private:
  const std::string& bytes_;
  bool swapped_;  // false: little-endian
};

// The string that the table entry at `entry` describes, where it lies
// within the bytes and is NUL-terminated there.
std::optional<std::string_view> StringAt(const std::string& bytes, const Words& words, std::uint64_t entry) {
  const std::optional<std::uint32_t> length = words.At(entry), offset = words.At(entry + 4);
  if (!length || !offset) return std::nullopt;
  const std::uint64_t end = std::uint64_t{*offset} + *length;
  if (end >= bytes.size() || bytes[end] != '\0') return std::nullopt;
  return std::string_view(bytes.data() + *offset, *length);
}

// The charset named in the header's "Content-Type: text/plain; charset=..." line.
std::string_view CharsetOf(std::string_view header) {
  const std::string_view key = "charset=";
  const std::size_t at = header.find(key);
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + key.size();
  const std::size_t end = header.find_first_of(" ;\n", start);
  return header.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

MoCatalogue::MoCatalogue(MoCatalogue&& other) noexcept {
  // The views point into the bytes, which a string may move to a new
  // place (a short one is kept inside the object): they are made anew.
  const char* const oldData = other.bytes_.data();
  bytes_ = std::move(other.bytes_);
  for (const auto& [original, offset] : other.translations_) {
    translations_.emplace(std::string_view(bytes_.data() + (original.data() - oldData), original.size()), offset);
  }
  other.translations_.clear();
}

std::optional<MoCatalogue> MoCatalogue::Parse(std::string bytes) {
  std::optional<MoCatalogue> catalogue(MoCatalogue{});
  catalogue->bytes_ = std::move(bytes);
  const std::string& data = catalogue->bytes_;
  const Words little(data, false), big(data, true);
  const Words& words = little.At(0) == kMagic ? little : big;
  if (words.At(0) != kMagic) return std::nullopt;
  // Major revision 0: no strings that depend on the system (msgfmt writes
  // them only for <inttypes.h> macros, which no message here uses).
  const std::optional<std::uint32_t> revision = words.At(4), count = words.At(8), originals = words.At(12),
                                     translated = words.At(16);
  if (!revision || (*revision >> 16) != 0 || !count || !originals || !translated) return std::nullopt;
  bool utf8 = false;
  for (std::uint64_t i = 0; i < *count; ++i) {
    const std::optional<std::string_view> original = StringAt(data, words, *originals + 8 * i);
    const std::optional<std::string_view> translation = StringAt(data, words, *translated + 8 * i);
    if (!original || !translation) return std::nullopt;
    if (original->empty()) {
      // The header; its charset must be what the program writes.
      const std::string_view charset = CharsetOf(*translation);
      utf8 = charset == "UTF-8" || charset == "utf-8";
      continue;
    }
    if (!translation->empty()) catalogue->translations_.emplace(*original, translation->data() - data.data());
  }
  if (!utf8) return std::nullopt;
  return catalogue;
}

const char* MoCatalogue::Find(std::string_view message) const {
  const auto found = translations_.find(message);
  return found == translations_.end() ? nullptr : bytes_.data() + found->second;
}

}  // namespace uescape::cli
