// The literal lookup's answer for every unit there can be: the 255
// one-byte units, the 127 x 255 pairs that start with a lead byte, and CR
// LF, 32,641 in all. Each answer costs the literal lookup a walk of the
// whole escape table (milliseconds), so a fuzzer that asked it afresh
// would spend its time there instead of on new texts: the answers are
// worked out once, with the literal lookup itself, and kept in a file, or
// where there is no file, remembered as they are asked for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tests/literal_model/literal_model.h"

namespace uescape::literal {

class LiteralAnswers {
 public:
  static constexpr std::size_t kUnits = 32641;

  // Answers from `file` (written by WriteAll), or none yet.
  explicit LiteralAnswers(const std::string& file = {});

  // The literal lookup's answer for `unit` (one unit as SplitUnits makes
  // it, under the rule that 0x80 stands alone).
  const Text& EscapeOf(const Text& unit);

  // Works out every answer, on all processors, and writes them to `file`.
  static bool WriteAll(const std::string& file);

  // Where `unit` stands among all units.
  static std::size_t SlotOf(const Text& unit);
  static Text UnitAt(std::size_t slot);

 private:
  std::vector<std::optional<Text>> answers_;
};

}  // namespace uescape::literal
