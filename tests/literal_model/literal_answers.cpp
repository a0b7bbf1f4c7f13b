/*
 * Numbers every unit that SplitUnits can make and keeps the literal lookup's answer for each one.
 * The answers come from a file that WriteAll produces, or else each is worked out when first asked
 * for and then remembered. SlotOf and UnitAt map between a unit and its slot in both directions.
 * The slot indexes both answers_ and the file's fixed-size records.
 */
#include "tests/literal_model/literal_answers.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace uescape::literal {
namespace {

constexpr std::size_t kOneByteUnits = 255;
constexpr unsigned kFirstLead = kEuroStandsAlone.firstLeadByte;
// The static_assert below pins this down: 255 + (256 - lead) * 255 + 1 must equal 32641, so there
// are 127 lead bytes, each followed by one of 255 nonzero second bytes.
constexpr std::size_t kPairUnits = (256 - kFirstLead) * 255;
constexpr std::size_t kLineBreakSlot = kOneByteUnits + kPairUnits;
static_assert(kLineBreakSlot + 1 == LiteralAnswers::kUnits);

// A file holds one record per slot: the answer's length (0 or 6), then
// six bytes.
constexpr std::size_t kRecordBytes = 7;

}  // namespace

std::size_t LiteralAnswers::SlotOf(const Text& unit) {
  if (unit.empty() || unit[0] == '\0') throw std::invalid_argument("not a unit");
  const auto first = static_cast<unsigned char>(unit[0]);
  if (unit.size() == 1) return first - 1u;
  // Checked before the pair rule because CR is below the first lead byte and would otherwise be
  // refused.
  if (unit == "\r\n") return kLineBreakSlot;
  const auto second = static_cast<unsigned char>(unit[1]);
  if (unit.size() != 2 || first < kFirstLead || second == 0) {
    throw std::invalid_argument("not a unit");
  }
  // Example: the lead 0x81 followed by 0x01 is slot 255, and 0xFF 0xFF is 255 + 126 * 255 + 254 =
  // 32639, just below the CR LF slot 32640.
  return kOneByteUnits + (first - kFirstLead) * 255 + (second - 1u);
}

Text LiteralAnswers::UnitAt(std::size_t slot) {
  if (slot < kOneByteUnits) return Text(1, static_cast<char>(slot + 1));
  if (slot == kLineBreakSlot) return "\r\n";
  const std::size_t pair = slot - kOneByteUnits;
  return {static_cast<char>(kFirstLead + pair / 255), static_cast<char>(pair % 255 + 1)};
}

LiteralAnswers::LiteralAnswers(const std::string& file) : answers_(kUnits) {
  if (file.empty()) return;
  std::ifstream in(file, std::ios::binary);
  std::string records((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened reads as no bytes and lands here too; every slot then stays
  // empty, and EscapeOf asks the literal lookup.
  if (records.size() != kUnits * kRecordBytes) {
    std::fprintf(stderr, "%s does not hold the %zu literal answers; they are asked as needed\n",
                 file.c_str(), kUnits);
    return;
  }
  for (std::size_t slot = 0; slot < kUnits; ++slot) {
    const std::size_t at = slot * kRecordBytes;
    answers_[slot] = records.substr(at + 1, static_cast<unsigned char>(records[at]));
  }
}

const Text& LiteralAnswers::EscapeOf(const Text& unit) {
  std::optional<Text>& answer = answers_[SlotOf(unit)];
  if (!answer) answer = literal::EscapeOfUnit(unit, kEuroStandsAlone);
  return *answer;
}

bool LiteralAnswers::WriteAll(const std::string& file) {
  std::vector<Text> answers(kUnits);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The shared counter hands each slot to exactly one thread, so the threads write different
    // elements and need no lock.
    for (std::size_t slot = next++; slot < kUnits; slot = next++) {
      answers[slot] = literal::EscapeOfUnit(UnitAt(slot), kEuroStandsAlone);
    }
  };
  std::vector<std::thread> workers;
  for (unsigned i = 1; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
    workers.emplace_back(work);
  }
  work();
  for (std::thread& worker : workers) worker.join();

  std::string records;
  for (const Text& answer : answers) {
    records += static_cast<char>(answer.size());
    records += answer;
    records.append(kRecordBytes - 1 - answer.size(), '\0');
  }
  // The records are written under another name and renamed only once the write succeeds, so a
  // failed write leaves the file at the real name untouched.
  const std::string partial = file + ".partial";
  {
    std::ofstream out(partial, std::ios::binary);
    out << records;
    if (!out) return false;
  }
  return std::rename(partial.c_str(), file.c_str()) == 0;
}

}  // namespace uescape::literal
