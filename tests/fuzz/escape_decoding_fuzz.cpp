// Escapes back to text, cut into pieces at places the fuzzer picks, each
// piece decoded by a decoding of its own that takes over the last one's
// carry, against the rules written out literally on the whole text: the
// same text and the same first byte that is not UTF-8, from UTF-8 or code
// page 936, into either.
//
// The fuzzer's last bytes choose the encodings and the cuts; the text is
// what comes before them.
#include <algorithm>
#include <vector>

#include "conversions/escape_decoding.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/feed_in_pieces.h"
#include "tests/support/literal_escape_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace uescape;
  if (size > 1024) return 0;
  FuzzedDataProvider data(bytes, size);
  const TextEncoding from = data.ConsumeBool() ? TextEncoding::kGbk : TextEncoding::kUtf8;
  const TextEncoding to = data.ConsumeBool() ? TextEncoding::kGbk : TextEncoding::kUtf8;
  std::vector<std::size_t> cuts(data.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (std::size_t& cut : cuts) cut = data.ConsumeIntegralInRange<std::size_t>(0, 1024);
  const std::string text = data.ConsumeRemainingBytesAsString();
  for (std::size_t& cut : cuts) cut = std::min(cut, text.size());
  std::sort(cuts.begin(), cuts.end());

  const ConvertedText converted = testing::FeedInPieces<EscapeDecoding>(
      text, cuts, [&](EscapeDecoding::Carry carry) { return EscapeDecoding(from, to, carry); });
  const std::string& decoded = converted.bytes;
  std::optional<std::int64_t> malformedAt;
  if (converted.malformedAt) malformedAt = static_cast<std::int64_t>(*converted.malformedAt);

  const ConvertedText expected = testing::DecodeEscapesLiterally(text, from, to);
  fuzzing::ExpectSame(decoded, expected.bytes, "the decoding of escapes", text);
  const std::int64_t expectedAt = expected.malformedAt ? static_cast<std::int64_t>(*expected.malformedAt) : -1;
  if (malformedAt.value_or(-1) != expectedAt) {
    std::fprintf(stderr, "the first byte that is not UTF-8 differs from the literal model's: %lld, not %lld, for input %s\n",
                 static_cast<long long>(malformedAt.value_or(-1)), static_cast<long long>(expectedAt),
                 testing::ToHex(text).c_str());
    std::abort();
  }
  return 0;
}
