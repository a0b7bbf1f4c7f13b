// The parts that decide what -o, -i and --check do with a file: which
// names Windows takes for its devices, and whether a file and its
// conversion, fed in pieces that need not line up, are the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/byte_comparison.h"
#include "cli/output_target.h"

namespace uescape::cli {
namespace {

TEST(OutputTarget, WindowsDevicesAreKnownInAnyCaseFolderOrExtension) {
  for (const char* name : {"NUL", "nul", "Nul:", "NUL.txt", "nul.tar.gz", "CON", "con:", "CON .log", "PRN",
                           "aux", "COM1", "com9.txt", "LPT3", "CONIN$", "conout$", "C:\\temp\\nul",
                           "sub/NUL.properties", "..\\CON"}) {
    EXPECT_TRUE(IsWindowsDeviceName(name)) << name;
  }
  for (const char* name : {"NULL", "nul_", "CONSOLE", "con1", "COM0", "COM10", "LPT", "xnul", "nul/x.txt",
                           "", "notes.txt", "C:\\con\\file"}) {
    EXPECT_FALSE(IsWindowsDeviceName(name)) << name;
  }
}

struct Fed {
  std::vector<std::string> first, second;  // in the order fed, taking turns
  bool same;
};

TEST(ByteComparison, PiecesThatDoNotLineUp) {
  const std::vector<Fed> cases = {
      {{"ab\\"}, {"ab", "\\"}, true},
      {{"ab", "\\", "u12"}, {"ab\\u", "1", "2"}, true},
      {{"", "abc"}, {"abc", ""}, true},
      {{"abc"}, {"abd"}, false},
      {{"ab", "c"}, {"abc", "d"}, false},      // the second longer
      {{"abcd"}, {"ab", "c"}, false},          // the first longer
      {{"a", "b", "c"}, {"x", "b", "c"}, false},
      {{"\\u4E2D"}, {"中"}, false},
      {{}, {}, true},
  };
  for (const Fed& fed : cases) {
    ByteComparison comparison;
    for (std::size_t i = 0; i < std::max(fed.first.size(), fed.second.size()); ++i) {
      if (i < fed.first.size()) comparison.First(fed.first[i].data(), fed.first[i].size());
      if (i < fed.second.size()) comparison.Second(fed.second[i].data(), fed.second[i].size());
    }
    EXPECT_EQ(comparison.Same(), fed.same) << ::testing::PrintToString(fed.first) << " "
                                           << ::testing::PrintToString(fed.second);
  }
}

TEST(ByteComparison, TheSecondsBytesBeyondTheFirst) {
  ByteComparison comparison;
  comparison.First("ab", 2);
  comparison.Second("abcd", 4);
  EXPECT_EQ(comparison.SecondAhead(), "cd");
  comparison.First("c", 1);
  EXPECT_EQ(comparison.SecondAhead(), "d");
  comparison.First("xyz", 3);
  EXPECT_TRUE(comparison.differ());
}

}  // namespace
}  // namespace uescape::cli
