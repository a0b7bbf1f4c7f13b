// The one-pass conversion, cut into pieces at places the fuzzer picks, each
// piece converted by a conversion of its own that takes over the last
// one's carry, against the literal procedure on the whole text.
//
// The fuzzer's last bytes choose the cuts; the text is what comes before
// them, so the whole conversion's seeds and dictionary serve here too.
// NUL, which a box's text cannot hold and the one-pass conversion takes as
// a byte like any other, reaches the model as LF, which yields the same
// wherever it stands: nothing on its own or after a lead byte (the table
// holds neither a zero byte nor a lead byte before an LF), and after a CR,
// CR LF yields what the CR alone does.
#include <algorithm>
#include <vector>

#include "engine/streaming_conversion.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/known_literal_answers.h"
#include "tests/literal_model/literal_model.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  uescape::fuzzing::Answers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace uescape;
  if (size > 512) return 0;
  FuzzedDataProvider data(bytes, size);
  std::vector<std::size_t> cuts(data.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (std::size_t& cut : cuts) cut = data.ConsumeIntegralInRange<std::size_t>(0, 512);
  const std::string text = data.ConsumeRemainingBytesAsString();
  for (std::size_t& cut : cuts) cut = std::min(cut, text.size());
  std::sort(cuts.begin(), cuts.end());

  static std::string escapes;
  escapes.assign(StreamingOutputRoom(text.size()) + cuts.size() * StreamingOutputRoom(0), '\0');
  char* out = escapes.data();
  StreamingConversion::Carry carry;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    StreamingConversion piece(carry);
    out = piece.Convert(std::string_view(text).substr(from, cut - from), out);
    carry = piece.carry();
    from = cut;
  }
  StreamingConversion last(carry);
  out = last.Finish(last.Convert(std::string_view(text).substr(from), out));
  escapes.resize(static_cast<std::size_t>(out - escapes.data()));

  std::string modelText = text;
  std::replace(modelText.begin(), modelText.end(), '\0', '\n');
  fuzzing::RecordingBox modelIn(modelText), modelOut("", 6 * text.size());
  literal::ConvertText(modelIn, modelOut, literal::kEuroStandsAlone, &fuzzing::KnownAnswer);
  fuzzing::ExpectSame(std::string_view(escapes), View(modelOut.text()), "the one-pass conversion", text);
  return 0;
}
