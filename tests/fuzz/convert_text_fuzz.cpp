// The whole conversion with boxes in memory, against the literal procedure.
// The literal lookup's answers come from known_literal_answers.h.
#include "engine/convert_text.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/known_literal_answers.h"
#include "tests/literal_model/literal_model.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  uescape::fuzzing::Answers();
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
  literal::ConvertText(modelIn, modelOut, literal::kEuroStandsAlone, &fuzzing::KnownAnswer);
  modelIn.ExpectEveryWriteMade();
  fuzzing::ExpectSame(View(programIn.text()), View(modelIn.text()), "the input box", text);
  fuzzing::ExpectSame(View(programOut.text()), View(modelOut.text()), "the output box", text);
  return 0;
}
