// What the fuzz targets share: decoding the optional arguments of the text
// operations from the fuzzer's bytes, and stopping loudly on a difference.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text.h"
#include "engine/text_box.h"
#include "tests/support/byte_strings.h"

namespace uescape::fuzzing {

// A position or count: mostly near the text (where the edge cases are),
// sometimes anywhere in the 32-bit range.
inline int Position(FuzzedDataProvider& data) {
  return data.ConsumeBool() ? data.ConsumeIntegralInRange<int>(-3, 70)
                            : data.ConsumeIntegral<int>();
}

inline std::optional<int> MaybePosition(FuzzedDataProvider& data) {
  if (data.ConsumeBool()) return std::nullopt;
  return Position(data);
}

inline std::optional<bool> MaybeFlag(FuzzedDataProvider& data) {
  if (data.ConsumeBool()) return std::nullopt;
  return data.ConsumeBool();
}

inline std::string Str(const Text& text) { return std::string(text.data(), text.size()); }

// A box in memory for the fuzz targets: it keeps its text and the texts
// written into it, and nothing else, so that an execution spends its
// allocations on the code under test rather than on records no one reads.
class RecordingBox : public TextBox {
 public:
  explicit RecordingBox(std::string_view text, std::size_t appendRoom = 0) : text_(text.data(), text.size()) {
    text_.reserve(text.size() + appendRoom);
    writes_.reserve(11);  // the conversion's: the lower-casing and one per digit
  }
  Text GetText() override { return text(); }
  // The box's text is its last write: kept once, not copied.
  void SetText(Text text) override { writes_.push_back(std::move(text)); }
  void AppendText(std::string_view text) override {
    Text& last = writes_.empty() ? text_ : writes_.back();
    last.append(text.data(), text.size());
  }

  const Text& text() const { return writes_.empty() ? text_ : writes_.back(); }
  const std::vector<Text>& writes() const { return writes_; }

 private:
  Text text_;
  std::vector<Text> writes_;
};

template <class T>
void ExpectSame(const T& program, const T& model, const char* what, std::string_view input) {
  if (program == model) return;
  std::fprintf(stderr, "%s differs from the literal model for input %s\n", what,
               testing::ToHex(input).c_str());
  std::abort();
}

[[noreturn]] inline void ReportDifference(std::string_view program, std::string_view model,
                                          const char* what, std::string_view input) {
  std::fprintf(stderr, "%s differs from the literal model for input %s:\n  program %s\n  model   %s\n",
               what, testing::ToHex(input).c_str(), testing::ToHex(program).c_str(),
               testing::ToHex(model).c_str());
  std::abort();
}

inline void ExpectSame(std::string_view program, std::string_view model, const char* what,
                       std::string_view input) {
  if (program != model) ReportDifference(program, model, what, input);
}

inline void ExpectSame(const std::string& program, const std::string& model, const char* what,
                       std::string_view input) {
  ExpectSame(std::string_view(program), std::string_view(model), what, input);
}

// A box in memory for the model's side: each text written into it must be
// the one the program wrote at that turn, checked as it is written, so the
// model's writes are compared without being kept.
class CheckingBox : public TextBox {
 public:
  // `input` is the fuzzer's input, the box's first text, named in a report.
  CheckingBox(std::string_view input, const std::vector<Text>& programWrites)
      : text_(input.data(), input.size()), programWrites_(programWrites), input_(input) {}
  Text GetText() override { return text_; }
  void SetText(Text text) override {
    if (turn_ == programWrites_.size()) {
      ReportDifference({}, View(text), "a write into the input box the program did not make", input_);
    }
    ExpectSame(View(programWrites_[turn_]), View(text), "a write into the input box", input_);
    ++turn_;
    text_ = std::move(text);
  }
  void AppendText(std::string_view text) override { text_.append(text.data(), text.size()); }

  const Text& text() const { return text_; }
  // The program wrote no more than the model did.
  void ExpectEveryWriteMade() const {
    if (turn_ < programWrites_.size()) {
      ReportDifference(View(programWrites_[turn_]), {}, "a write into the input box the model did not make",
                       input_);
    }
  }

 private:
  Text text_;
  const std::vector<Text>& programWrites_;
  std::string_view input_;
  std::size_t turn_ = 0;
};

}  // namespace uescape::fuzzing
