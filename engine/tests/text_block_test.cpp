// The questions asked of 64-byte blocks, checked byte by byte against their
// plain meaning, and the walk's starts worked out from them.
#include "engine/character_starts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "simd/simd_targets.h"
#include "tests/support/byte_strings.h"

namespace uescape {
namespace {

// The kernels in use are those that the build, or else the environment,
// asked for: UESCAPE_SIMD's target where it names one, the best target
// that this processor runs where it names none.
TEST(TextBlock, UsesTheTargetAskedFor) {
#ifdef UESCAPE_EXPECTED_TARGET
  EXPECT_EQ(simd::ChosenTarget(), UESCAPE_EXPECTED_TARGET);
#else
  const char* const wanted = std::getenv(simd::kTargetVariable);
  if (wanted != nullptr && *wanted != '\0') {
    EXPECT_EQ(simd::ChosenTarget(), wanted);
  } else {
    ASSERT_FALSE(simd::AvailableTargets().empty());
    EXPECT_EQ(simd::ChosenTarget(), simd::AvailableTargets().front());
  }
#endif
}

std::uint64_t Expected(const std::vector<unsigned char>& bytes, std::size_t available,
                       bool (*test)(unsigned char, unsigned char, unsigned char),
                       unsigned char a, unsigned char b) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < kBlockBytes && i < available; ++i) {
    if (test(bytes[i], a, b)) mask |= std::uint64_t{1} << i;
  }
  return mask;
}

bool Equal(unsigned char byte, unsigned char value, unsigned char) { return byte == value; }
bool Between(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// Every byte value at every place of a block, in full and in short blocks.
TEST(TextBlock, AnswersEveryByteValueAtEveryPlace) {
  struct Range {
    unsigned char low, high;
  };
  const Range ranges[] = {{0x00, 0xFF}, {0x81, 0xFF}, {'A', 'Z'}, {0x7F, 0x81},
                          {0x00, 0x00}, {0xFF, 0xFF}, {0x80, 0x80}, {0x30, 0x2F}};
  for (int shift = 0; shift < 256; ++shift) {
    // 256 bytes, all values, rotated: each value meets each place in turn.
    std::vector<unsigned char> bytes(256);
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<unsigned char>(i * 37 + shift);
    for (std::size_t available : {std::size_t{64}, std::size_t{63}, std::size_t{1}, std::size_t{0},
                                  std::size_t{200}}) {
      TailBuffer tail;
      const TextBlock block(bytes.data(), available, tail);
      const std::uint64_t valid = available >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << available) - 1;
      ASSERT_EQ(block.valid(), valid);
      for (int value = 0; value < 256; ++value) {
        const auto v = static_cast<unsigned char>(value);
        ASSERT_EQ(block.BytesEqualTo(v), Expected(bytes, available, Equal, v, 0))
            << "value " << value << ", shift " << shift << ", " << available << " bytes";
      }
      for (const Range& range : ranges) {
        ASSERT_EQ(block.BytesBetween(range.low, range.high),
                  Expected(bytes, available, Between, range.low, range.high))
            << int{range.low} << "-" << int{range.high} << ", shift " << shift;
      }
      ASSERT_EQ(block.LeadBytes(), Expected(bytes, available, Between, 0x81, 0xFF));
    }
  }
}

// Where characters start, for the example in CharacterStarts' comment and
// for blocks whose walk carries into the next.
TEST(CharacterStarts, PairsEachRunOfLeadBytesFromItsFirstByte) {
  struct Case {
    const char* name;
    std::string bytes;
    bool opensOnSecondByte;
    std::uint64_t starts;
    bool nextOpensOnSecondByte;
  };
  const std::string leads64(64, '\xB0');
  const Case cases[] = {
      {"the comment's example", testing::Hex("41 B0 A1 C4 E3 42 D6 D0"), false, 0b01101011, false},
      {"opening on a second byte", testing::Hex("41 B0 A1"), true, 0b010, false},
      {"a lead byte last starts a pair with the next block", std::string(63, 'a') + "\xB0", false,
       ~std::uint64_t{0}, true},
      {"64 lead bytes pair up", leads64, false, 0x5555555555555555ull, false},
      {"64 lead bytes after a carry: the last one takes the next block's first", leads64, true,
       0xAAAAAAAAAAAAAAAAull, true},
  };
  for (const Case& c : cases) {
    TailBuffer tail;
    const TextBlock block(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), tail);
    const BlockStarts starts = CharacterStarts(block.LeadBytes(), block.valid(), c.opensOnSecondByte);
    EXPECT_EQ(starts.starts, c.starts) << c.name;
    EXPECT_EQ(starts.nextOpensOnSecondByte, c.nextOpensOnSecondByte) << c.name;
    EXPECT_EQ(NextOpensOnSecondByte(block.LeadBytes(), c.opensOnSecondByte), c.nextOpensOnSecondByte)
        << c.name << ", from the lead bytes alone";
  }
}

}  // namespace
}  // namespace uescape
