#include "engine/character_units.h"
#include "engine/convert_text.h"
#include "engine/escape_lookup.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/literal_model/literal_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace uescape;
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  // Kept from one execution to the next, so that their memory is.
  static UnitList units;
  static std::vector<std::string> model;
  static std::string oneByOne;
  SplitUnits(text, units);
  literal::SplitUnits(text, model);
  bool same = units.size() == model.size();
  for (std::size_t i = 0; same && i < units.size(); ++i) same = View(units[i]) == model[i];
  if (!same) {
    std::vector<std::string> program;
    for (const Text& unit : units) program.push_back(fuzzing::Str(unit));
    fuzzing::ExpectSame(program, model, "SplitUnits", text);
  }
  // The whole-text lookup, which walks 64 bytes at a time, against the
  // units taken one by one.
  oneByOne.clear();
  for (const std::string& unit : model) oneByOne += EscapeOfUnit(unit);
  fuzzing::ExpectSame(View(EscapesOfUnits(text)), oneByOne, "EscapesOfUnits", text);
  return 0;
}
