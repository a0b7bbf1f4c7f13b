// The README's table of what the output box gains is what the conversion
// gives: each row's bytes, converted, append exactly the row's escapes.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// The text between the first and the second backtick of `cell`, or
// nothing when it has none.
std::optional<std::string> Quoted(std::string_view cell) {
  const std::size_t open = cell.find('`');
  const std::size_t close = open == std::string_view::npos ? open : cell.find('`', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(cell.substr(open + 1, close - open - 1));
}

std::vector<std::string_view> Cells(std::string_view line) {
  std::vector<std::string_view> cells;
  std::size_t at = line.find('|');
  while (at != std::string_view::npos) {
    const std::size_t next = line.find('|', at + 1);
    if (next == std::string_view::npos) break;
    cells.push_back(line.substr(at + 1, next - at - 1));
    at = next;
  }
  return cells;
}

TEST(Readme, OutputTableIsWhatTheConversionGives) {
  const std::string section = ReadmeSection("## What the output holds");
  ASSERT_FALSE(section.empty());
  // | what | `hex bytes` | `escapes` or nothing |, after the header and
  // its rule.
  std::istringstream lines(section);
  std::string line;
  int rows = 0;
  int tableLines = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("| ", 0) != 0) continue;
    if (++tableLines == 1) continue;  // the header
    const std::vector<std::string_view> cells = Cells(line);
    ASSERT_EQ(cells.size(), 3u) << line;
    const std::optional<std::string> bytes = Quoted(cells[1]);
    ASSERT_TRUE(bytes) << line;
    const std::optional<std::string> escapes = Quoted(cells[2]);
    ASSERT_TRUE(escapes || cells[2] == " nothing ") << line;
    testing::MemoryTextBox input(testing::Hex(*bytes));
    testing::MemoryTextBox output;
    ConvertText(input, output);
    EXPECT_EQ(output.text(), escapes.value_or("")) << line;
    ++rows;
  }
  EXPECT_GT(rows, 0) << "the table was not found";
}

}  // namespace
}  // namespace uescape
