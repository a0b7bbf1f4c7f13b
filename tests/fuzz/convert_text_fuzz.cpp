// The whole conversion with boxes in memory, against the literal procedure.
// The literal lookup walks the whole table for every unit: its answers for
// all units are read at start-up from the file the build worked them out
// in (where there is none, they are remembered as they are asked for), so
// that the fuzzer spends its time on new texts.
#include "engine/convert_text.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/literal_model/literal_answers.h"
#include "tests/literal_model/literal_model.h"

#ifndef UESCAPE_LITERAL_ANSWERS_FILE
#define UESCAPE_LITERAL_ANSWERS_FILE ""
#endif

namespace {

uescape::literal::LiteralAnswers& Answers() {
  static uescape::literal::LiteralAnswers answers(UESCAPE_LITERAL_ANSWERS_FILE);
  return answers;
}

uescape::literal::Text KnownAnswer(const uescape::literal::Text& unit, uescape::literal::WalkRule) {
  return Answers().EscapeOf(unit);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Answers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace uescape;
  if (size > 256) return 0;
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  // Room for an escape for every byte: the model appends unit by unit.
  const std::size_t escapesRoom = 6 * size;
  fuzzing::RecordingBox programIn(text), programOut("before", escapesRoom);
  ConvertText(programIn, programOut);
  fuzzing::CheckingBox modelIn(text, programIn.writes());
  fuzzing::RecordingBox modelOut("before", escapesRoom);
  literal::ConvertText(modelIn, modelOut, literal::kEuroStandsAlone, &KnownAnswer);
  modelIn.ExpectEveryWriteMade();
  fuzzing::ExpectSame(View(programIn.text()), View(modelIn.text()), "the input box", text);
  fuzzing::ExpectSame(View(programOut.text()), View(modelOut.text()), "the output box", text);
  return 0;
}
