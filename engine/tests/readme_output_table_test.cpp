// The README's table of what the output box gains is what the conversion
// gives: each row's bytes, converted, append exactly the row's escapes.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "engine/convert_text.h"
#include "tests/support/byte_strings.h"
#include "tests/support/memory_text_box.h"

namespace uescape {
namespace {

std::string ReadmeSection(const std::string& heading) {
  std::ifstream file(UESCAPE_README);
  std::stringstream text;
  text << file.rdbuf();
  const std::string readme = text.str();
  const std::size_t start = readme.find(heading);
  if (start == std::string::npos) return {};
  const std::size_t end = readme.find("\n## ", start + heading.size());
  return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(Readme, OutputTableIsWhatTheConversionGives) {
  const std::string section = ReadmeSection("## What the output holds");
  ASSERT_FALSE(section.empty());
  // | what | `hex bytes` | `escapes` or nothing |
  const std::regex row(R"(\n\|[^|\n]*\| `([0-9A-F ]+)` \| (?:`([^`]*)`|(nothing)) \|)");
  int rows = 0;
  for (std::sregex_iterator match(section.begin(), section.end(), row), end; match != end; ++match) {
    const std::string bytes = testing::Hex((*match)[1].str());
    const std::string expected = (*match)[3].matched ? "" : (*match)[2].str();
    testing::MemoryTextBox input(bytes);
    testing::MemoryTextBox output;
    ConvertText(input, output);
    EXPECT_EQ(output.text(), expected) << "the row for " << (*match)[1].str();
    ++rows;
  }
  // Every row of the table is read: none is skipped for its spelling.
  const std::regex anyRow(R"(\n\| [^\n]*\|)");
  const auto tableLines = std::distance(std::sregex_iterator(section.begin(), section.end(), anyRow), std::sregex_iterator());
  EXPECT_GT(rows, 0);
  EXPECT_EQ(rows, tableLines - 1) << "rows of the table that are not read (the header aside)";
}

}  // namespace
}  // namespace uescape
