// Each conversion's rate in memory, on one thread, under each SIMD target
// this processor runs: the same program is built natively and for
// WebAssembly (run under Node.js), and bench/wasm_against_native.mjs sets
// the two side by side. Prints one line a target and conversion:
//   TARGET<TAB>CONVERSION<TAB>MB/s of input
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "conversions/own_escapes.h"
#include "conversions/piece_conversion.h"
#include "cp936/cp936_codec.h"
#include "simd/simd_targets.h"
#include "tests/support/sample_texts.h"

namespace {

using Clock = std::chrono::steady_clock;
using uescape::ConversionMode;
using uescape::PieceConverter;
using uescape::TextEncoding;

constexpr std::size_t kTextBytes = 16 << 20;
constexpr std::size_t kPiece = 256 << 10;  // as the filter's pieces

double Rate(const PieceConverter& converter, const std::string& input) {
  std::vector<char> out(converter.OutputRoom(kPiece));
  double best = 1e30;
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point start = Clock::now();
    uescape::PieceState state;
    for (std::size_t at = 0; at < input.size(); at += kPiece) {
      state = converter.Convert(std::string_view(input).substr(at, kPiece), state, at + kPiece >= input.size(),
                                out.data()).state;
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return static_cast<double>(input.size()) / best / 1e6;
}

}  // namespace

// With arguments, only the targets they name.
int main(int argc, char** argv) {
  const std::vector<std::string_view> named(argv + 1, argv + argc);
  // Chinese prose with ASCII words in it, 60 and 35 in a hundred
  // characters, as the filter's benchmark's mixed text.
  const std::string gbk = uescape::testing::GbkLines(kTextBytes, 60, 35);
  const uescape::Text box = uescape::DecodeToBoxText(gbk);
  const std::string utf8(box.data(), box.size());
  const std::string escapes = uescape::ConvertToOwnEscapesInOnePass(utf8, TextEncoding::kUtf8).bytes;
  struct Conversion {
    const char* what;
    ConversionMode mode;
    const std::string* input;
  };
  const Conversion conversions[] = {
      {"window escapes from UTF-8", ConversionMode::WindowEscapes(TextEncoding::kUtf8), &utf8},
      {"own escapes from UTF-8", ConversionMode::OwnEscapes(TextEncoding::kUtf8), &utf8},
      {"decoding own escapes to UTF-8", ConversionMode::Decoding(TextEncoding::kUtf8, TextEncoding::kUtf8), &escapes},
      {"window escapes from code page 936", ConversionMode::WindowEscapes(TextEncoding::kGbk), &gbk},
  };
  for (const std::string_view target : uescape::simd::AvailableTargets()) {
    if (!named.empty() && std::find(named.begin(), named.end(), target) == named.end()) continue;
    uescape::simd::UseTarget(target);
    for (const Conversion& conversion : conversions) {
      std::printf("%.*s\t%s\t%.1f\n", static_cast<int>(target.size()), target.data(), conversion.what,
                  Rate(PieceConverter(conversion.mode), *conversion.input));
      std::fflush(stdout);
    }
  }
  return 0;
}
