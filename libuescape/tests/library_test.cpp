// The library through its C interface: each mode's bytes, worked out by
// hand and against the rules written out literally; a stream cut at every
// place, into output buffers of every small size, gives the whole text's
// bytes; bad arguments, a failing allocator, a header of another version;
// streams on many threads at once.
#include "uescape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "simd/simd_targets.h"
#include "tests/support/byte_strings.h"
#include "tests/support/literal_escape_decoding.h"
#include "tests/support/literal_own_escapes.h"
#include "tests/support/utf8_through_code_page_936.h"

namespace {

using uescape::testing::Hex;
using uescape::testing::ToHex;

struct Converted {
  int status;
  std::string bytes;
  std::size_t read;

  bool operator==(const Converted&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Converted& converted) {
  return out << "status " << converted.status << ", read " << converted.read << ", bytes " << converted.bytes;
}

Converted OneCall(unsigned mode, std::string_view input) {
  std::string output(uescape_output_room(mode, input.size()), '\0');
  const uescape_result result = uescape_convert(mode, input.data(), input.size(), output.data(), output.size());
  output.resize(result.written);
  return {result.status, output, result.read};
}

// The text given to a stream in pieces cut before each offset of `cuts`,
// its output taken through a buffer of `room` bytes at a time.
Converted Streamed(unsigned mode, std::string_view input, const std::vector<std::size_t>& cuts, std::size_t room) {
  uescape_stream stream{};
  EXPECT_EQ(uescape_stream_init(&stream, mode), UESCAPE_OK);
  std::string output;
  std::vector<char> buffer(room);
  int status = UESCAPE_OK;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= cuts.size() && status != UESCAPE_MALFORMED; ++i) {
    const std::size_t end = i < cuts.size() ? cuts[i] : input.size();
    stream.next_in = input.data() + start;
    stream.avail_in = end - start;
    const int flush = i == cuts.size() ? UESCAPE_FINISH : UESCAPE_MORE;
    // Each call takes or writes something: a stream that does neither
    // would never end, so a few more calls than bytes are enough.
    for (std::size_t calls = 0;; ++calls) {
      if (calls > 8 * input.size() + 100) {
        ADD_FAILURE() << "the stream makes no progress";
        uescape_stream_end(&stream);
        return {};
      }
      stream.next_out = buffer.data();
      stream.avail_out = buffer.size();
      status = uescape_stream_convert(&stream, flush);
      output.append(buffer.data(), buffer.size() - stream.avail_out);
      if (status != UESCAPE_OUTPUT_FULL) break;
    }
    if (status == UESCAPE_OK) {
      EXPECT_EQ(stream.avail_in, 0u);
    }
    start = end;
  }
  const std::size_t read = status == UESCAPE_MALFORMED ? stream.malformed_at : input.size();
  if (status == UESCAPE_OK) {
    EXPECT_EQ(stream.total_out, output.size());
  }
  uescape_stream_end(&stream);
  EXPECT_EQ(stream.state, nullptr);
  return {status, output, read};
}

constexpr unsigned kWindow = UESCAPE_WINDOW_ESCAPES;
constexpr unsigned kOwn = UESCAPE_OWN_ESCAPES;
constexpr unsigned kDecode = UESCAPE_DECODE;
constexpr unsigned kGbk = UESCAPE_FROM_GBK;
constexpr unsigned kLines = UESCAPE_LINES;
constexpr unsigned kToGbk = UESCAPE_TO_GBK;

// Worked out by hand, as the filter gives them.
TEST(Library, GivesEachModesBytes) {
  constexpr std::size_t kAll = SIZE_MAX;  // read: the whole input
  const struct {
    unsigned mode;
    std::string input;
    Converted expected;
  } cases[] = {
      {kWindow, "A1 \xE4\xB8\xAD", {UESCAPE_OK, "\\u00E2\\u4E00\\u7C14\\u4E2D", kAll}},
      {kWindow | kLines, "Ab\r\n\nc", {UESCAPE_OK, "\\u00E2\\u0062\n\n\\u0063\n", kAll}},
      {kWindow | kGbk, Hex("D6D0 8041 0D0A B0"), {UESCAPE_OK, "\\u4E2D\\u20AC\\u00E2\\uFFFF", kAll}},
      {kWindow | kGbk | kLines, Hex("61 0D0A 62 0D"), {UESCAPE_OK, "\\u00E2\n\\u0062\\uFFFF\n", kAll}},
      {kWindow, "ab\xFF" "c", {UESCAPE_MALFORMED, "\\u00E2\\u0062", 2}},
      {kOwn, "key = \xE4\xB8\xAD\xF0\x9F\x98\x80\r\n", {UESCAPE_OK, "key = \\u4E2D\\uD83D\\uDE00\r\n", kAll}},
      {kOwn | kGbk, Hex("61 D6D0 80 FF"), {UESCAPE_OK, "a\\u4E2D\\u20AC\\uF8F5", kAll}},
      {kOwn | kGbk, Hex("61 D6D0 81"), {UESCAPE_MALFORMED, "a\\u4E2D", 3}},
      {kOwn, "a\xE4\xB8", {UESCAPE_MALFORMED, "a", 1}},
      {kDecode, "\\u4E2D\\uD83D\\uDE00x\\u12", {UESCAPE_OK, "\xE4\xB8\xAD\xF0\x9F\x98\x80x\\u12", kAll}},
      {kDecode | kToGbk, "\\u4E2D\\u00E2", {UESCAPE_OK, Hex("D6D0") + "\\u00E2", kAll}},
      {kDecode | kGbk | kToGbk, Hex("D6D0") + "\\u6587", {UESCAPE_OK, Hex("D6D0 CEC4"), kAll}},
      {kWindow, "", {UESCAPE_OK, "", kAll}},
  };
  for (auto c : cases) {
    if (c.expected.read == kAll) c.expected.read = c.input.size();
    EXPECT_EQ(OneCall(c.mode, c.input), c.expected) << "mode " << c.mode << ", input " << ToHex(c.input);
    EXPECT_EQ(Streamed(c.mode, c.input, {}, 1), c.expected) << "mode " << c.mode << ", input " << ToHex(c.input);
  }
}

// Random texts of every kind of character against the rules written out.
TEST(Library, GivesWhatTheRulesGive) {
  std::mt19937 random(32);
  const std::vector<std::string> kinds = {"a", "Z", "7", " ", "\r", "\n", "\r\n", "\\", "\\u", "\\u4E2D", "\\uD83D",
                                          "\\uDE00", "\xE4\xB8\xAD", "\xEF\xBC\x8C", "\xC3\xA9", "\xEF\xBB\xBF",
                                          "\xF0\x9F\x98\x80", "\xEF\xA3\xB5"};
  for (int round = 0; round < 500; ++round) {
    std::string text;
    for (std::size_t i = random() % 300; i > 0; --i) text += kinds[random() % kinds.size()];
    if (round % 5 == 0 && !text.empty()) text.insert(random() % text.size(), 1, '\xFF');
    for (const bool lines : {false, true}) {
      const uescape::ConvertedText window = uescape::testing::ConvertThroughCodePage936(text, lines);
      const Converted expected{window.malformedAt ? UESCAPE_MALFORMED : UESCAPE_OK, window.bytes,
                               window.malformedAt.value_or(text.size())};
      ASSERT_EQ(OneCall(lines ? kLines : kWindow, text), expected) << ToHex(text);
    }
    const uescape::ConvertedText own = uescape::testing::OwnEscapesLiterally(text, uescape::TextEncoding::kUtf8);
    ASSERT_EQ(OneCall(kOwn, text), (Converted{own.malformedAt ? UESCAPE_MALFORMED : UESCAPE_OK, own.bytes,
                                              own.malformedAt.value_or(text.size())}))
        << ToHex(text);
    for (const unsigned to : {0u, kToGbk}) {
      const uescape::ConvertedText decoded = uescape::testing::DecodeEscapesLiterally(
          text, uescape::TextEncoding::kUtf8, to != 0 ? uescape::TextEncoding::kGbk : uescape::TextEncoding::kUtf8);
      ASSERT_EQ(OneCall(kDecode | to, text), (Converted{decoded.malformedAt ? UESCAPE_MALFORMED : UESCAPE_OK,
                                                        decoded.bytes, decoded.malformedAt.value_or(text.size())}))
          << ToHex(text);
    }
  }
}

// Every mode, a text that holds what each can leave open, cut at every
// place and at every two, into output buffers of 1 to 13 bytes and of
// plenty: the same bytes as the whole text in one call.
TEST(Library, AStreamCutAnywhereGivesTheWholeTextsBytes) {
  const std::string utf8 = "aB1 \r\n\r\xE4\xB8\xAD\xF0\x9F\x98\x80\xC3\xA9\\u4E2D\\uD83D\\uDE00\\u12\xEF\xA3\xB5z\n";
  const std::string gbk = Hex("61 42 31 0D 0A 0D D6D0 80 FF 41 8140 5C 75 34 45 32 44 0D 0A 7A");
  const struct {
    unsigned mode;
    const std::string& text;
  } modes[] = {{kWindow, utf8}, {kWindow | kLines, utf8}, {kWindow | kGbk, gbk}, {kWindow | kGbk | kLines, gbk},
               {kOwn, utf8},    {kOwn | kGbk, gbk},       {kDecode, utf8},      {kDecode | kToGbk, utf8},
               {kDecode | kGbk, gbk}, {kDecode | kGbk | kToGbk, gbk}};
  for (const auto& [mode, text] : modes) {
    const Converted whole = OneCall(mode, text);
    ASSERT_EQ(whole.status, UESCAPE_OK) << mode;
    for (std::size_t room = 1; room <= 13; ++room) {
      ASSERT_EQ(Streamed(mode, text, {}, room), whole) << "mode " << mode << ", room " << room;
    }
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      for (std::size_t second = cut; second <= text.size(); ++second) {
        ASSERT_EQ(Streamed(mode, text, {cut, second}, 4096), whole) << "mode " << mode << ", cuts " << cut << ", "
                                                                    << second;
        ASSERT_EQ(Streamed(mode, text, {cut, second}, 5), whole) << "mode " << mode << ", cuts " << cut << ", "
                                                                 << second;
      }
    }
    // A byte at a time into a byte at a time.
    std::vector<std::size_t> everywhere(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) everywhere[i] = i;
    ASSERT_EQ(Streamed(mode, text, everywhere, 1), whole) << "mode " << mode;
  }
}

// Large pieces go straight into a large buffer; a malformed byte far into
// the text is counted from the text's start.
TEST(Library, AStreamCountsFromTheTextsStart) {
  std::string text;
  for (int i = 0; i < 30000; ++i) text += "ab \xE4\xB8\xAD\r\n";
  const std::size_t bad = text.size() - 5;
  text[bad] = '\xFF';
  for (const unsigned mode : {kWindow, kOwn, kDecode}) {
    const Converted whole = OneCall(mode, text);
    ASSERT_EQ(whole.status, UESCAPE_MALFORMED);
    EXPECT_EQ(whole.read, bad);
    EXPECT_EQ(Streamed(mode, text, {100000, 200000}, 1 << 20), whole) << mode;
    EXPECT_EQ(Streamed(mode, text, {100000, 200000}, 1000), whole) << mode;
  }
  // The stream keeps saying so until it is reset, and then starts afresh.
  uescape_stream stream{};
  ASSERT_EQ(uescape_stream_init(&stream, kOwn), UESCAPE_OK);
  char out[64];
  stream.next_in = "a\xFF" "b";
  stream.avail_in = 3;
  stream.next_out = out;
  stream.avail_out = sizeof out;
  EXPECT_EQ(uescape_stream_convert(&stream, UESCAPE_MORE), UESCAPE_MALFORMED);
  EXPECT_EQ(stream.malformed_at, 1u);
  EXPECT_EQ(uescape_stream_convert(&stream, UESCAPE_FINISH), UESCAPE_MALFORMED);
  EXPECT_EQ(uescape_stream_reset(&stream), UESCAPE_OK);
  stream.next_in = "\xC3\xA9";
  stream.avail_in = 2;
  stream.next_out = out;
  stream.avail_out = sizeof out;
  EXPECT_EQ(uescape_stream_convert(&stream, UESCAPE_FINISH), UESCAPE_OK);
  EXPECT_EQ(std::string(out, sizeof out - stream.avail_out), "\\u00E9");
  EXPECT_EQ(stream.total_in, 2u);
  EXPECT_EQ(stream.total_out, 6u);
  // The next text, on the same stream, from nothing.
  stream.next_in = "x\xC3";
  stream.avail_in = 2;
  stream.next_out = out;
  stream.avail_out = sizeof out;
  EXPECT_EQ(uescape_stream_convert(&stream, UESCAPE_MORE), UESCAPE_OK);
  EXPECT_EQ(uescape_stream_convert(&stream, UESCAPE_FINISH), UESCAPE_MALFORMED);
  EXPECT_EQ(std::string(out, sizeof out - stream.avail_out), "x");
  EXPECT_EQ(stream.malformed_at, 1u);
  EXPECT_EQ(stream.total_in, 2u);
  uescape_stream_end(&stream);
}

TEST(Library, RefusesBadArguments) {
  char out[64];
  const std::size_t room = sizeof out;
  for (const unsigned mode : {kOwn | kDecode, kOwn | kLines, kDecode | kLines, kToGbk, kOwn | kToGbk, 0x100u}) {
    EXPECT_EQ(uescape_output_room(mode, 1), 0u) << mode;
    EXPECT_EQ(uescape_convert(mode, "a", 1, out, room).status, UESCAPE_BAD_ARGUMENT) << mode;
    uescape_stream stream{};
    EXPECT_EQ(uescape_stream_init(&stream, mode), UESCAPE_BAD_ARGUMENT) << mode;
    EXPECT_EQ(stream.state, nullptr);
  }
  EXPECT_EQ(uescape_convert(kWindow, nullptr, 1, out, room).status, UESCAPE_BAD_ARGUMENT);
  EXPECT_EQ(uescape_convert(kWindow, "a", 1, nullptr, room).status, UESCAPE_BAD_ARGUMENT);
  EXPECT_EQ(uescape_convert(kWindow, nullptr, 0, out, room).status, UESCAPE_OK);
  // Too little room: nothing written.
  const uescape_result full = uescape_convert(kWindow, "a", 1, out, uescape_output_room(kWindow, 1) - 1);
  EXPECT_EQ(full.status, UESCAPE_OUTPUT_FULL);
  EXPECT_EQ(full.written, 0u);
  EXPECT_EQ(uescape_output_room(kWindow, SIZE_MAX), SIZE_MAX);

  EXPECT_EQ(uescape_stream_init(nullptr, kWindow), UESCAPE_BAD_ARGUMENT);
  EXPECT_EQ(uescape_stream_convert(nullptr, UESCAPE_MORE), UESCAPE_BAD_ARGUMENT);
  EXPECT_EQ(uescape_stream_reset(nullptr), UESCAPE_BAD_ARGUMENT);
  uescape_stream_end(nullptr);
  uescape_stream stream{};
  EXPECT_EQ(uescape_stream_convert(&stream, UESCAPE_MORE), UESCAPE_BAD_ARGUMENT);  // never made ready
  ASSERT_EQ(uescape_stream_init(&stream, kWindow), UESCAPE_OK);
  EXPECT_EQ(uescape_stream_convert(&stream, 2), UESCAPE_BAD_ARGUMENT);
  stream.avail_in = 1;  // with no input there
  EXPECT_EQ(uescape_stream_convert(&stream, UESCAPE_MORE), UESCAPE_BAD_ARGUMENT);
  stream.avail_in = 0;
  uescape_stream copy = stream;  // a copy is not the stream
  EXPECT_EQ(uescape_stream_convert(&copy, UESCAPE_MORE), UESCAPE_BAD_ARGUMENT);
  uescape_stream_end(&stream);
  EXPECT_EQ(uescape_stream_convert(&stream, UESCAPE_MORE), UESCAPE_BAD_ARGUMENT);  // ended
  uescape_stream_end(&stream);                                                     // twice: nothing happens

  // A header of another major version, newer or older, or a stream of
  // another size.
  for (const int major : {UESCAPE_VERSION_MAJOR + 1, UESCAPE_VERSION_MAJOR - 1, 0}) {
    EXPECT_EQ(uescape_stream_init_version(&stream, kWindow, major, sizeof stream), UESCAPE_BAD_VERSION) << major;
    EXPECT_EQ(stream.state, nullptr);
  }
  EXPECT_EQ(uescape_stream_init_version(&stream, kWindow, UESCAPE_VERSION_MAJOR, sizeof stream - 8),
            UESCAPE_BAD_VERSION);
  EXPECT_STREQ(uescape_version(), UESCAPE_VERSION);
  // The SIMD target is the one UESCAPE_SIMD forces, or else the best this
  // processor runs.
  const char* const forced = std::getenv("UESCAPE_SIMD");
  if (forced != nullptr && *forced != '\0') {
    EXPECT_STREQ(uescape_simd_target(), forced);
  } else {
    EXPECT_EQ(std::string(uescape_simd_target()), uescape::simd::AvailableTargets().front());
  }
  EXPECT_STREQ(uescape_status_text(UESCAPE_NO_MEMORY), "out of memory");
  EXPECT_STREQ(uescape_status_text(42), "unknown status");
}

// The stream's allocator: each allocation failed in turn gives
// UESCAPE_NO_MEMORY and holds nothing; what it allocates, it frees.
TEST(Library, AStreamAllocatesThroughItsAllocatorAndSaysWhenItFails) {
  struct Counts {
    int allocations = 0;
    int frees = 0;
    int failAt = -1;  // the allocation that fails, counted from 0
  };
  auto allocate = [](void* opaque, std::size_t size) -> void* {
    Counts& counts = *static_cast<Counts*>(opaque);
    if (counts.allocations++ == counts.failAt) return nullptr;
    return std::malloc(size);
  };
  auto release = [](void* opaque, void* address) {
    ++static_cast<Counts*>(opaque)->frees;
    std::free(address);
  };
  for (const unsigned mode : {kWindow, kOwn | kGbk, kDecode | kToGbk}) {
    Counts clean;
    uescape_stream stream{};
    stream.alloc = allocate;
    stream.free = release;
    stream.opaque = &clean;
    ASSERT_EQ(uescape_stream_init(&stream, mode), UESCAPE_OK);
    uescape_stream_end(&stream);
    EXPECT_GE(clean.allocations, 1);
    EXPECT_EQ(clean.frees, clean.allocations);
    for (int fail = 0; fail < clean.allocations; ++fail) {
      Counts counts;
      counts.failAt = fail;
      uescape_stream failing{};
      failing.alloc = allocate;
      failing.free = release;
      failing.opaque = &counts;
      EXPECT_EQ(uescape_stream_init(&failing, mode), UESCAPE_NO_MEMORY);
      EXPECT_EQ(failing.state, nullptr);
      uescape_stream_end(&failing);
      EXPECT_EQ(counts.frees, counts.allocations - 1);
    }
  }
}

// The room asked for is what is needed: six bytes for each byte and a
// few more in every mode, one more with lines (the last line's LF), and
// the texts that write the most stay within it.
TEST(Library, AsksForTheRoomItNeeds) {
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{1000}}) {
    for (const unsigned from : {0u, kGbk}) {
      EXPECT_LE(uescape_output_room(kWindow | from, n), 6 * n + 32) << n;
      EXPECT_EQ(uescape_output_room(kWindow | from | kLines, n), uescape_output_room(kWindow | from, n) + 1) << n;
      EXPECT_LE(uescape_output_room(kOwn | from, n), 6 * n + 32) << n;
      EXPECT_LE(uescape_output_room(kDecode | from, n), 6 * n + 64) << n;
    }
  }
  // An escape for each byte, and the LF of the line: 6n + 1.
  for (const unsigned from : {0u, kGbk}) {
    const Converted lines = OneCall(kWindow | from | kLines, std::string(1000, 'b'));
    EXPECT_EQ(lines.bytes.size(), 6001u);
    EXPECT_EQ(OneCall(kOwn | from, std::string(1000, '\x80')).bytes.size(), from == kGbk ? 6000u : 0u);
  }
}

// An allocator is a pair: a stream with only one of the two is refused,
// and nothing is allocated through the one that is there.
TEST(Library, AStreamRefusesHalfAnAllocator) {
  static int calls;
  calls = 0;
  auto allocate = [](void*, std::size_t size) -> void* {
    ++calls;
    return std::malloc(size);
  };
  auto release = [](void*, void* address) {
    ++calls;
    std::free(address);
  };
  uescape_stream onlyAlloc{};
  onlyAlloc.alloc = allocate;
  EXPECT_EQ(uescape_stream_init(&onlyAlloc, kWindow), UESCAPE_BAD_ARGUMENT);
  EXPECT_EQ(onlyAlloc.state, nullptr);
  uescape_stream_end(&onlyAlloc);
  uescape_stream onlyFree{};
  onlyFree.free = release;
  EXPECT_EQ(uescape_stream_init(&onlyFree, kWindow), UESCAPE_BAD_ARGUMENT);
  EXPECT_EQ(onlyFree.state, nullptr);
  uescape_stream_end(&onlyFree);
  EXPECT_EQ(calls, 0);
}

// Code page 936 with lines: a CR that ends a piece waits for what follows
// it, which may be a long run that the room of its own length must hold.
TEST(Library, AStreamHoldsACarriageReturnAtAPiecesEnd) {
  const unsigned mode = kGbk | kLines;
  const std::string rest(100000, 'b');
  const Converted whole = OneCall(mode, "b\r" + rest);
  ASSERT_EQ(whole.status, UESCAPE_OK);
  // "b" and "\r" and the 100,000 b, each an escape, then the line's LF.
  ASSERT_EQ(whole.bytes.size(), 600013u);

  uescape_stream stream{};
  ASSERT_EQ(uescape_stream_init(&stream, mode), UESCAPE_OK);
  std::string first(uescape_output_room(mode, 2), '\0');
  stream.next_in = "b\r";
  stream.avail_in = 2;
  stream.next_out = first.data();
  stream.avail_out = first.size();
  ASSERT_EQ(uescape_stream_convert(&stream, UESCAPE_MORE), UESCAPE_OK);
  EXPECT_EQ(stream.avail_in, 0u);
  EXPECT_EQ(stream.total_in, 2u);
  first.resize(first.size() - stream.avail_out);
  // The room the next piece asks for, not a byte more: the CR held back
  // must fit in it, or the stream asks for more room; never past it.
  const std::size_t room = uescape_output_room(mode, rest.size());
  std::vector<char> buffer(room + 64, '\x55');
  std::string output = first;
  stream.next_in = rest.data();
  stream.avail_in = rest.size();
  int status;
  do {
    stream.next_out = buffer.data();
    stream.avail_out = room;
    status = uescape_stream_convert(&stream, UESCAPE_FINISH);
    output.append(buffer.data(), room - stream.avail_out);
  } while (status == UESCAPE_OUTPUT_FULL);
  EXPECT_EQ(status, UESCAPE_OK);
  for (std::size_t i = room; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '\x55') << "written past the room at " << i;
  EXPECT_EQ(output, whole.bytes);
  EXPECT_EQ(stream.total_in, 2u + rest.size());
  EXPECT_EQ(stream.total_out, whole.bytes.size());
  uescape_stream_end(&stream);

  // Every byte given is counted as taken, the held CR too.
  ASSERT_EQ(uescape_stream_init(&stream, mode), UESCAPE_OK);
  char out[256];
  stream.next_in = "ab\r";
  stream.avail_in = 3;
  stream.next_out = out;
  stream.avail_out = sizeof out;
  EXPECT_EQ(uescape_stream_convert(&stream, UESCAPE_MORE), UESCAPE_OK);
  EXPECT_EQ(stream.avail_in, 0u);
  EXPECT_EQ(stream.total_in, 3u);
  stream.next_in = "\nc";
  stream.avail_in = 2;
  EXPECT_EQ(uescape_stream_convert(&stream, UESCAPE_FINISH), UESCAPE_OK);
  EXPECT_EQ(stream.total_in, 5u);
  EXPECT_EQ(std::string(out, sizeof out - stream.avail_out), OneCall(mode, "ab\r\nc").bytes);
  uescape_stream_end(&stream);
}

// Streams on many threads at once, each its own, over the shared tables
// (made by whichever thread comes first): each gives the one call's bytes.
TEST(Library, StreamsOnManyThreadsAreIndependent) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "Ab1 \xE4\xB8\xAD\xF0\x9F\x98\x80\\u4E2D\r\n";
  for (const unsigned mode : {kWindow, kWindow | kLines, kOwn, kDecode}) {
    const Converted whole = OneCall(mode, text);
    std::vector<Converted> results(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t) {
      threads.emplace_back([&, t] { results[t] = Streamed(mode, text, {t * 997, t * 7919}, 64 + t * 100); });
    }
    for (std::thread& thread : threads) thread.join();
    for (const Converted& result : results) EXPECT_EQ(result, whole) << mode;
  }
}

}  // namespace

namespace {

// Feeds `input` to a stream, its output taken `room` bytes at a time
// (where the room runs out, some of it stays pending in the stream).
std::string Feed(uescape_stream& stream, std::string_view input, int flush, std::size_t room, int* status) {
  std::string output;
  std::vector<char> buffer(room);
  stream.next_in = input.data();
  stream.avail_in = input.size();
  for (int calls = 0; calls < 10000; ++calls) {
    stream.next_out = buffer.data();
    stream.avail_out = buffer.size();
    *status = uescape_stream_convert(&stream, flush);
    output.append(buffer.data(), buffer.size() - stream.avail_out);
    // With little room, stop while output is pending: the state saved
    // must hold it.
    if (*status != UESCAPE_OUTPUT_FULL || (room < 16 && stream.avail_in == 0)) break;
  }
  return output;
}

std::string Saved(const uescape_stream& stream) {
  std::string saved(uescape_stream_save(&stream, nullptr, 0), '\0');
  EXPECT_EQ(uescape_stream_save(&stream, saved.data(), saved.size()), saved.size());
  return saved;
}

}  // namespace

TEST(Library, AStreamSavedAndLoadedGoesOnWhereItWas) {
  const struct {
    unsigned mode;
    std::string text;
  } cases[] = {
      {kWindow, "Ab1 \r\n中😀é\\u4E2D\r"},
      {kWindow | kLines, "Ab\r\n\n中😀\r"},
      {kOwn, "key = 中文😀\r\n"},
      {kWindow | kGbk, Hex("d6d0 41 0d 0a b0a1 0d")},
      {kWindow | kGbk | kLines, Hex("41 0d 0a 0d d6d0 0d")},
      {kOwn | kGbk, Hex("d6d0 80 41 b0a1")},
      {kDecode, "x\\uD83D\\uDE00\\u4E2D\\\\u12\\u6587"},
      {kDecode | kToGbk, "\\u4E2D\\u20AC\\uD83D"},
  };
  for (const auto& [mode, text] : cases) {
    const Converted whole = OneCall(mode, text);
    ASSERT_EQ(whole.status, UESCAPE_OK);
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      for (const std::size_t room : {std::size_t{3}, std::size_t{4096}}) {
        uescape_stream first{};
        uescape_stream second{};
        ASSERT_EQ(uescape_stream_init(&first, mode), UESCAPE_OK);
        ASSERT_EQ(uescape_stream_init(&second, mode), UESCAPE_OK);
        int status;
        std::string output = Feed(first, std::string_view(text).substr(0, cut), UESCAPE_MORE, room, &status);
        const std::string saved = Saved(first);
        uescape_stream_end(&first);
        ASSERT_EQ(uescape_stream_load(&second, saved.data(), saved.size()), UESCAPE_OK);
        EXPECT_EQ(second.total_in, cut);
        output += Feed(second, std::string_view(text).substr(cut), UESCAPE_FINISH, 4096, &status);
        EXPECT_EQ(status, UESCAPE_OK);
        EXPECT_EQ(ToHex(output), ToHex(whole.bytes)) << "mode " << mode << ", cut at " << cut << ", room " << room;
        uescape_stream_end(&second);
      }
    }
  }
}

TEST(Library, AStreamLoadsNoStateButOneItCouldHaveSaved) {
  uescape_stream own{};
  uescape_stream decoding{};
  ASSERT_EQ(uescape_stream_init(&own, kOwn), UESCAPE_OK);
  ASSERT_EQ(uescape_stream_init(&decoding, kDecode), UESCAPE_OK);
  int status;
  EXPECT_EQ(Feed(own, "ab\xe4\xb8", UESCAPE_MORE, 4096, &status), "ab");
  const std::string saved = Saved(own);
  std::vector<std::string> bad = {"", saved.substr(0, saved.size() - 1), saved + "x", Saved(decoding)};
  // The mark, the major version and the mode, each byte changed.
  for (std::size_t at = 0; at < std::string_view("uescape-stream").size() + 1 + 4; ++at) {
    std::string changed = saved;
    changed[at] = static_cast<char>(changed[at] ^ 0x40);
    bad.push_back(changed);
  }
  uescape_stream other{};
  ASSERT_EQ(uescape_stream_init(&other, kOwn), UESCAPE_OK);
  EXPECT_EQ(Feed(other, "xy", UESCAPE_MORE, 4096, &status), "xy");
  for (const std::string& state : bad) {
    EXPECT_EQ(uescape_stream_load(&other, state.data(), state.size()), UESCAPE_BAD_ARGUMENT) << ToHex(state);
  }
  // Refused, the stream is as it was.
  EXPECT_EQ(other.total_in, 2u);
  EXPECT_EQ(Feed(other, "z", UESCAPE_FINISH, 4096, &status), "z");
  EXPECT_EQ(uescape_stream_load(nullptr, saved.data(), saved.size()), UESCAPE_BAD_ARGUMENT);
  EXPECT_EQ(uescape_stream_save(nullptr, nullptr, 0), 0u);
  // Loaded, the stream goes on from the first's text: its counts, and
  // the character cut short.
  ASSERT_EQ(uescape_stream_load(&other, saved.data(), saved.size()), UESCAPE_OK);
  EXPECT_EQ(Feed(other, "\xad\xff", UESCAPE_FINISH, 4096, &status), "\\u4E2D");
  EXPECT_EQ(status, UESCAPE_MALFORMED);
  EXPECT_EQ(other.malformed_at, 5u);
  uescape_stream_end(&own);
  uescape_stream_end(&decoding);
  uescape_stream_end(&other);
}
