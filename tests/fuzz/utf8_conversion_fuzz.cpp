// UTF-8 straight to escapes, cut into pieces at places the fuzzer picks,
// each piece converted by a conversion of its own that takes over the last
// one's carry, against the long way on the whole text: the codec's code
// page 936 text (up to the first byte that is not UTF-8), converted in one
// pass, line by line with lines. Escapes and the offset of the first bad
// byte must both agree.
//
// The fuzzer's last bytes choose lines and the cuts; the text is what
// comes before them.
#include <algorithm>
#include <vector>

#include "conversions/window_escapes_from_utf8.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/feed_in_pieces.h"
#include "tests/support/utf8_through_code_page_936.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace uescape;
  if (size > 1024) return 0;
  FuzzedDataProvider data(bytes, size);
  const bool lines = data.ConsumeBool();
  std::vector<std::size_t> cuts(data.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (std::size_t& cut : cuts) cut = data.ConsumeIntegralInRange<std::size_t>(0, 1024);
  const std::string text = data.ConsumeRemainingBytesAsString();
  for (std::size_t& cut : cuts) cut = std::min(cut, text.size());
  std::sort(cuts.begin(), cuts.end());

  const ConvertedText converted = testing::FeedInPieces<WindowEscapesFromUtf8>(
      text, cuts, [&](WindowEscapesFromUtf8::Carry carry) { return WindowEscapesFromUtf8(lines ? LineBreaks::kEndLines : LineBreaks::kEscaped, carry); });
  const std::string& escapes = converted.bytes;
  std::optional<std::int64_t> malformedAt;
  if (converted.malformedAt) malformedAt = static_cast<std::int64_t>(*converted.malformedAt);

  const ConvertedText expected = testing::ConvertThroughCodePage936(text, lines);
  fuzzing::ExpectSame(escapes, expected.bytes, "UTF-8 straight to escapes (the long way being the model)", text);
  const std::int64_t expectedAt = expected.malformedAt ? static_cast<std::int64_t>(*expected.malformedAt) : -1;
  if (malformedAt.value_or(-1) != expectedAt) {
    std::fprintf(stderr, "the first byte that is not UTF-8 differs from the long way's: %lld, not %lld, for input %s\n",
                 static_cast<long long>(malformedAt.value_or(-1)), static_cast<long long>(expectedAt),
                 testing::ToHex(text).c_str());
    std::abort();
  }
  return 0;
}
