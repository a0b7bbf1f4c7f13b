// The pieces of the filter's translation that do not need gettext: the
// reader of compiled catalogues that Windows uses, on the catalogue the
// build compiles and on small hand-made ones, and the filling in of a
// message's parts.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/message_format.h"
#include "cli/mo_catalogue.h"
#include "cli/progress_line.h"

namespace uescape::cli {
namespace {

std::string FileBytes(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A .mo file laid out by hand: header, the two tables, then the strings,
// in the given byte order.
std::string MoBytes(const std::vector<std::pair<std::string, std::string>>& entries, bool bigEndian,
                    std::uint32_t revision = 0) {
  std::string bytes;
  auto word = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      const int shift = bigEndian ? 24 - 8 * i : 8 * i;
      bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
  };
  const auto count = static_cast<std::uint32_t>(entries.size());
  word(0x950412de);
  word(revision);
  word(count);
  word(28);              // the originals' table
  word(28 + 8 * count);  // the translations'
  word(0);               // no hash table
  word(0);
  std::uint32_t at = 28 + 16 * count;
  std::string strings;
  for (int table = 0; table < 2; ++table) {
    for (const auto& [original, translation] : entries) {
      const std::string& text = table == 0 ? original : translation;
      word(static_cast<std::uint32_t>(text.size()));
      word(at + static_cast<std::uint32_t>(strings.size()));
      strings += text;
      strings += '\0';
    }
  }
  return bytes + strings;
}

const std::pair<std::string, std::string> kUtf8Header{"", "Content-Type: text/plain; charset=UTF-8\n"};

TEST(MoCatalogue, FindsTheBuiltCatalogueTranslations) {
  const std::optional<MoCatalogue> catalogue = MoCatalogue::Parse(FileBytes(UESCAPE_TEST_CATALOGUE));
  ASSERT_TRUE(catalogue);
  EXPECT_STREQ(catalogue->Find("standard input"), "标准输入");
  EXPECT_STREQ(catalogue->Find("%s (see uescape-cli --help)"), "%s（参见 uescape-cli --help）");
  EXPECT_STREQ(catalogue->Find("  -h, --help            show this help and exit\n"),
               "  -h, --help            显示此帮助信息并退出\n");
  EXPECT_EQ(catalogue->Find("a message the program does not have"), nullptr);
  EXPECT_EQ(catalogue->Find(""), nullptr);  // the header is no message's translation
}

TEST(MoCatalogue, ReadsEitherByteOrder) {
  for (const bool bigEndian : {false, true}) {
    const std::optional<MoCatalogue> catalogue =
        MoCatalogue::Parse(MoBytes({kUtf8Header, {"out of memory", "内存不足"}, {"untranslated", ""}}, bigEndian));
    ASSERT_TRUE(catalogue) << bigEndian;
    EXPECT_STREQ(catalogue->Find("out of memory"), "内存不足");
    EXPECT_EQ(catalogue->Find("untranslated"), nullptr);  // the English stands
    EXPECT_EQ(catalogue->Find("out of"), nullptr);
  }
}

TEST(MoCatalogue, RefusesWhatIsNotAUsableCatalogue) {
  const std::string good = MoBytes({kUtf8Header, {"a", "甲"}}, false);
  ASSERT_TRUE(MoCatalogue::Parse(good));
  for (std::size_t length = 0; length < good.size(); ++length) {
    EXPECT_FALSE(MoCatalogue::Parse(good.substr(0, length))) << "cut to " << length;
  }
  std::string wrongMagic = good;
  wrongMagic[0] = 'x';
  std::string unterminated = good;
  unterminated.back() = 'x';
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"wrong magic", wrongMagic},
      {"string without its NUL", unterminated},
      {"revision 1 (system-dependent strings)", MoBytes({kUtf8Header, {"a", "甲"}}, false, 1 << 16)},
      {"charset GBK", MoBytes({{"", "Content-Type: text/plain; charset=GBK\n"}, {"a", "甲"}}, false)},
      {"no header", MoBytes({{"a", "甲"}}, false)},
  };
  for (const auto& [what, bytes] : cases) EXPECT_FALSE(MoCatalogue::Parse(bytes)) << what;
}

TEST(MoCatalogue, FindsTheSameAfterAMove) {
  std::optional<MoCatalogue> first = MoCatalogue::Parse(MoBytes({kUtf8Header, {"a", "甲"}}, false));
  ASSERT_TRUE(first);
  const MoCatalogue moved(std::move(*first));
  first.reset();
  EXPECT_STREQ(moved.Find("a"), "甲");
}

TEST(MessageFormat, FillsInThePartsInOrder) {
  struct Case {
    const char* format;
    std::vector<std::string_view> parts;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"%s: %s", {"good.txt", "内存不足"}, "good.txt: 内存不足"},
      {"%s（%s%%）", {"1.2 MB", "50"}, "1.2 MB（50%）"},
      {"no parts", {}, "no parts"},
      {"%s and %s", {"one"}, "one and "},  // parts run out: nothing
      {"%d stays", {"x"}, "%d stays"},      // only %s is a directive here
      {"100%", {}, "100%"},
  };
  for (const Case& c : cases) {
    char buffer[64];
    const std::size_t room = sizeof buffer;
    const std::size_t length = c.parts.size() == 2 ? FormatInto(buffer, room, c.format, {c.parts[0], c.parts[1]})
                               : c.parts.size() == 1 ? FormatInto(buffer, room, c.format, {c.parts[0]})
                                                     : FormatInto(buffer, room, c.format, {});
    EXPECT_EQ(std::string(buffer, length), c.expected) << c.format;
  }
}

TEST(MessageFormat, CutsToTheRoomWithoutAllocating) {
  char buffer[8];
  EXPECT_EQ(FormatInto(buffer, sizeof buffer, "%s: out", {"name"}), 7u);
  EXPECT_STREQ(buffer, "name: o");
  EXPECT_EQ(FormatInto(buffer, 1, "%s", {"name"}), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(FormatInto(buffer, sizeof buffer, "%s%%", {"ab"}), 3u);
  EXPECT_STREQ(buffer, "ab%");
}

// The progress line is one whole message for each set of its parts (the
// share where the total is known, the rate after a while), so that a
// translation orders each as its language does; in English (no catalogue
// opened here), as before it was translatable.
TEST(ProgressLine, EachSetOfItsPartsIsOneMessage) {
  EXPECT_EQ(ProgressLine::Text(1'500'000, 3'000'000, 1.0), "uescape-cli: 1.5 MB (50%), 1.5 MB/s");
  EXPECT_EQ(ProgressLine::Text(2'000, 4'000, 0), "uescape-cli: 2.0 KB (50%)");
  EXPECT_EQ(ProgressLine::Text(2'000, std::nullopt, 2.0), "uescape-cli: 2.0 KB, 1.0 KB/s");
  EXPECT_EQ(ProgressLine::Text(500, std::nullopt, 0), "uescape-cli: 500 B");
  EXPECT_EQ(ProgressLine::Text(500, 0, 0), "uescape-cli: 500 B");  // an empty total has no share
}

}  // namespace
}  // namespace uescape::cli
