// Own escapes, cut into pieces at places the fuzzer picks, each piece
// converted by a conversion of its own that takes over the last one's
// carry, against the rules written out literally on the whole text:
// escapes and the offset of the first bad byte must both agree. Then the
// round trip: decoding the escapes gives the text back (unless it holds a
// "\u" and four hexadecimal digits of its own, which decode too), and own
// escapes of the escapes are the same text.
//
// The fuzzer's last bytes choose the encoding and the cuts; the text is
// what comes before them.
#include <algorithm>
#include <vector>

#include "conversions/escape_decoding.h"
#include "conversions/own_escapes.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/feed_in_pieces.h"
#include "tests/support/literal_own_escapes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace uescape;
  if (size > 1024) return 0;
  FuzzedDataProvider data(bytes, size);
  const TextEncoding from = data.ConsumeBool() ? TextEncoding::kGbk : TextEncoding::kUtf8;
  std::vector<std::size_t> cuts(data.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (std::size_t& cut : cuts) cut = data.ConsumeIntegralInRange<std::size_t>(0, 1024);
  const std::string text = data.ConsumeRemainingBytesAsString();
  for (std::size_t& cut : cuts) cut = std::min(cut, text.size());
  std::sort(cuts.begin(), cuts.end());

  const ConvertedText converted = testing::FeedInPieces<OwnEscapes>(
      text, cuts, [&](OwnEscapes::Carry carry) { return OwnEscapes(from, carry); });
  const std::string& escapes = converted.bytes;
  std::optional<std::int64_t> malformedAt;
  if (converted.malformedAt) malformedAt = static_cast<std::int64_t>(*converted.malformedAt);

  const ConvertedText expected = testing::OwnEscapesLiterally(text, from);
  fuzzing::ExpectSame(escapes, expected.bytes, "own escapes (the rules written out being the model)", text);
  const std::int64_t expectedAt = expected.malformedAt ? static_cast<std::int64_t>(*expected.malformedAt) : -1;
  if (malformedAt.value_or(-1) != expectedAt) {
    std::fprintf(stderr, "the first bad byte differs from the rules': %lld, not %lld, for input %s\n",
                 static_cast<long long>(malformedAt.value_or(-1)), static_cast<long long>(expectedAt),
                 testing::ToHex(text).c_str());
    std::abort();
  }
  if (malformedAt || testing::HoldsAnEscapeOfItsOwn(text)) return 0;
  const ConvertedText decoded = DecodeEscapesInOnePass(escapes, TextEncoding::kUtf8, from);
  fuzzing::ExpectSame(decoded.bytes, text, "the decoded escapes (the text being the model)", text);
  const ConvertedText again = ConvertToOwnEscapesInOnePass(escapes, TextEncoding::kUtf8);
  fuzzing::ExpectSame(again.bytes, escapes, "own escapes of own escapes (the escapes being the model)", text);
  return 0;
}
