// The table of the literal lookup's answers that the whole-conversion fuzz
// target checks the program against: a slip in where a unit's answer is
// kept would show there as a difference in the program's conversion.
#include "tests/literal_model/literal_answers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/literal_model/literal_model.h"
#include "tests/support/byte_strings.h"

namespace uescape::literal {
namespace {

using uescape::testing::Hex;
using uescape::testing::ToHex;

// Each slot holds one unit as the splitting makes it, and that unit's slot
// is the same slot: no unit is kept twice, none is left out.
TEST(LiteralAnswers, EverySlotHoldsOneUnitThatLeadsBackToIt) {
  for (std::size_t slot = 0; slot < LiteralAnswers::kUnits; ++slot) {
    const Text unit = LiteralAnswers::UnitAt(slot);
    std::vector<Text> units;
    SplitUnits(unit, units);
    ASSERT_EQ(units, std::vector<Text>{unit}) << "slot " << slot << ": " << ToHex(unit);
    ASSERT_EQ(LiteralAnswers::SlotOf(unit), slot) << ToHex(unit);
  }
}

TEST(LiteralAnswers, RefusesWhatIsNotAUnit) {
  for (const std::string& bytes : {Hex(""), Hex("00"), Hex("41 42"), Hex("80 41"), Hex("B0 00"), Hex("B0 A1 41"),
                                   Hex("0A 0D")}) {
    EXPECT_THROW(LiteralAnswers::SlotOf(bytes), std::invalid_argument) << ToHex(bytes);
  }
}

// Without a file, or with one that does not hold every answer, each answer
// is the literal lookup's own, asked when first needed: the short file
// holds a wrong answer for the first slot, unit 01, which must not be used.
TEST(LiteralAnswers, WithoutAFullFileAsksTheLiteralLookup) {
  const std::string shortFile = ::testing::TempDir() + "uescape-short-literal-answers.bin";
  std::ofstream(shortFile, std::ios::binary) << "\x06\\u4E00";
  for (const std::string& file : {std::string(), shortFile}) {
    LiteralAnswers answers(file);
    for (const std::string& unit : {Hex("01"), Hex("B0 A1"), Hex("41"), Hex("0D 0A"), Hex("80"), Hex("FF FF")}) {
      EXPECT_EQ(answers.EscapeOf(unit), EscapeOfUnit(unit, kEuroStandsAlone)) << ToHex(unit);
    }
  }
  std::remove(shortFile.c_str());
}

}  // namespace
}  // namespace uescape::literal
