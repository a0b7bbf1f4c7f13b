// The filter on 256 MiB of mixed text, from the page cache to /dev/null,
// in code page 936 and in UTF-8 (lines of 5 to 60 characters: 60% Chinese,
// 35% ASCII, 5% full-width punctuation), and on 256 MiB of all-ASCII and of
// all-Chinese UTF-8, on one core and on all, measured in one run beside:
//   - a bare lookup loop written here: each unit read, one 8-byte load
//     from a flat table of 64 K ready escapes, one store; no normalisation,
//     no streaming, the whole text in memory: what a plain table lookup
//     reaches on one core;
//   - the window's conversion (ConvertText with boxes in memory);
//   - the tools people use today, uconv's hex transliterator and a short
//     Python script, on a 16 MiB part of the same text (they are slow);
//   - own escapes of the mixed and the all-ASCII UTF-8 text, beside uconv
//     and a Python script that write the same;
//   - the library (libuescape), one call and a stream, on the mixed UTF-8
//     text in memory, beside the filter's one-thread rate;
//   - escapes back to text: the filter's decoding of 256 MiB of its own
//     output, beside uconv's Hex-Any and Python's unicode_escape.
// Prints input rates (MB/s of the bytes read: code page 936 or UTF-8), each
// as a multiple of the bare loop's, the cores each used and the filter's
// peak resident memory (the best of five runs of each form of the
// filter); and the one-pass conversion from UTF-8 alone, in memory, to
// show what the reading and writing cost.
//   filter_bench UESCAPE_CLI [DATA_FOLDER]
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "cp936/cp936_codec.h"
#include "conversions/own_escapes.h"
#include "conversions/piece_conversion.h"
#include "conversions/window_escapes_from_utf8.h"
#include "engine/convert_text.h"
#include "engine/escape_lookup.h"
#include "simd/simd_targets.h"
#include "uescape.h"
#include "tests/support/plain_text_box.h"
#include "tests/support/sample_texts.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kTextBytes = 256u << 20;
constexpr std::size_t kToolSampleBytes = 16u << 20;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct ReadyEscape {
  char escape[6];
  unsigned char length;
  char unused;
};

// The bare loop's table: index the byte, or lead * 256 + second byte.
std::vector<ReadyEscape> FlatTable() {
  std::vector<ReadyEscape> table(65536);
  for (unsigned index = 0; index < 65536; ++index) {
    std::string unit;
    if (index < 0x81) {
      unit = std::string(1, static_cast<char>(index));
    } else if (index >= 0x8100) {
      unit = {static_cast<char>(index >> 8), static_cast<char>(index & 0xFF)};
    } else {
      continue;
    }
    const std::string_view escape = uescape::EscapeOfUnit(unit);
    std::memcpy(table[index].escape, escape.data(), escape.size());
    table[index].length = static_cast<unsigned char>(escape.size());
  }
  return table;
}

// Returns the bytes written.
std::size_t BareLoop(const std::vector<ReadyEscape>& table, const unsigned char* text, std::size_t size,
                     char* out) {
  char* const start = out;
  const unsigned char* at = text;
  const unsigned char* const end = text + size;
  while (at < end) {
    const unsigned first = at[0];
    const bool pair = first >= 0x81;
    const unsigned index = pair ? first << 8 | at[1] : first;
    std::memcpy(out, &table[index], sizeof(ReadyEscape));
    out += table[index].length;
    at += pair ? 2 : 1;
  }
  return static_cast<std::size_t>(out - start);
}

struct Run {
  double seconds;
  long peakKilobytes;
  int status;
};

// Runs `command` with standard input from `input` and output to /dev/null.
Run Spawn(const std::vector<std::string>& command, const std::string& input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  const Clock::time_point start = Clock::now();
  pid_t child;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return {0, 0, -1};
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  posix_spawn_file_actions_destroy(&actions);
  return {Seconds(start), usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// A command and the file its standard input comes from.
struct Command {
  std::vector<std::string> argv;
  std::string input = "/dev/null";
};

// The best of `tries` runs of each command, the commands taking turns, so
// that a ratio between them is measured side by side: a while in which
// the shared machine is slower then slows each alike, not the one that
// happened to run then. Stops at the first command that fails.
std::vector<Run> BestTakingTurns(int tries, const std::vector<Command>& commands) {
  std::vector<Run> best(commands.size(), Run{1e30, 0, 0});
  for (int i = 0; i < tries; ++i) {
    for (std::size_t c = 0; c < commands.size(); ++c) {
      const Run run = Spawn(commands[c].argv, commands[c].input);
      if (run.status != 0) {
        best[c] = run;
        return best;
      }
      const long peak = std::max(best[c].peakKilobytes, run.peakKilobytes);
      if (run.seconds < best[c].seconds) best[c] = run;
      best[c].peakKilobytes = peak;
    }
  }
  return best;
}

// The best of `tries` runs of one command.
Run Best(int tries, const std::vector<std::string>& command, const std::string& input) {
  return BestTakingTurns(tries, {{command, input}})[0];
}

// memcpy's rate on the code page 936 text, for the filter's table.
double memcpyRate = 0;

// MB/s of memcpy of `text` into memory already touched, the best of five.
double MemcpyRate(const std::string& text) {
  std::vector<char> copy(text.size(), 1);
  double best = 1e30;
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point start = Clock::now();
    std::memcpy(copy.data(), text.data(), text.size());
    best = std::min(best, Seconds(start));
  }
  return static_cast<double>(text.size()) / best / 1e6;
}

// A row of the filter's table; an all-cores row gives its multiple of the
// one-thread run's rate (`oneThreadSeconds`) too.
void Row(const char* what, const char* cores, double bytes, double seconds, double bare, long peakKilobytes,
         double oneThreadSeconds = 0) {
  const double rate = bytes / seconds / 1e6;
  char peak[32] = "";
  if (peakKilobytes > 0) std::snprintf(peak, sizeof peak, "%.1f MiB", peakKilobytes / 1024.0);
  char ofOne[32] = "";
  if (oneThreadSeconds > 0) std::snprintf(ofOne, sizeof ofOne, "%.2f", oneThreadSeconds / seconds);
  std::printf("| %-48s | %5s | %9.1f | %6.2f | %8.3f | %10s | %9s |\n", what, cores, rate, rate / bare,
              rate / memcpyRate, ofOne, peak);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The first `bytes` of a file, or all of a shorter one.
std::string ReadStart(const std::string& path, std::size_t bytes) {
  std::ifstream file(path, std::ios::binary);
  std::string start(bytes, '\0');
  file.read(start.data(), static_cast<std::streamsize>(bytes));
  start.resize(static_cast<std::size_t>(file.gcount()));
  return start;
}

// Lines in UTF-8, up to the last line break within `bytes`.
void WriteUtf8Lines(const std::string& path, std::size_t bytes, unsigned chinese, unsigned ascii) {
  const uescape::Text utf8 = uescape::DecodeToBoxText(uescape::testing::GbkLines(bytes, chinese, ascii));
  const std::string_view text(utf8.data(), std::min(bytes, utf8.size()));
  WriteFile(path, text.substr(0, text.rfind('\n') + 1));
}

// The library on the mixed UTF-8 text, in memory, as a program calls it:
// one call over the whole text, and a stream fed 64 KiB at a time into a
// buffer of 1 MiB; each also as a multiple of the filter's one-thread
// rate (`filterSeconds`, the best of its runs on the same text).
void LibraryRows(const std::string& utf8, double bareRate, double filterSeconds) {
  const double bytes = static_cast<double>(utf8.size());
  const double filterRate = bytes / filterSeconds / 1e6;
  for (const unsigned mode : {unsigned{UESCAPE_WINDOW_ESCAPES}, unsigned{UESCAPE_OWN_ESCAPES}}) {
    const char* const kind = mode == UESCAPE_WINDOW_ESCAPES ? "window" : "own";
    std::vector<char> out(uescape_output_room(mode, utf8.size()));
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
      const Clock::time_point start = Clock::now();
      const uescape_result result = uescape_convert(mode, utf8.data(), utf8.size(), out.data(), out.size());
      best = std::min(best, Seconds(start));
      if (result.status != UESCAPE_OK) std::fprintf(stderr, "uescape_convert: %s\n", uescape_status_text(result.status));
    }
    const std::string one = std::string("libuescape one call, ") + kind + " escapes (mixed)";
    Row(one.c_str(), "1", bytes, best, bareRate, 0);
    std::printf("|   %-46s |       | %9s | %6.2f | %8s | %10s | %9s |\n", "(as a multiple of the filter's --threads 1)", "",
                bytes / best / 1e6 / filterRate, "", "", "");
    std::vector<char> buffer(1 << 20);
    best = 1e30;
    for (int i = 0; i < 5; ++i) {
      uescape_stream stream{};
      uescape_stream_init(&stream, mode);
      const Clock::time_point start = Clock::now();
      for (std::size_t at = 0; at <= utf8.size(); at += 64 << 10) {
        stream.next_in = utf8.data() + at;
        stream.avail_in = std::min<std::size_t>(64 << 10, utf8.size() - at);
        const int flush = at + (64 << 10) >= utf8.size() ? UESCAPE_FINISH : UESCAPE_MORE;
        int status;
        do {
          stream.next_out = buffer.data();
          stream.avail_out = buffer.size();
          status = uescape_stream_convert(&stream, flush);
        } while (status == UESCAPE_OUTPUT_FULL);
        if (flush == UESCAPE_FINISH) break;
      }
      best = std::min(best, Seconds(start));
      uescape_stream_end(&stream);
    }
    const std::string streamed = std::string("libuescape stream, 64 KiB pieces, ") + kind;
    Row(streamed.c_str(), "1", bytes, best, bareRate, 0);
  }
}

// Each conversion in memory under each SIMD target this processor runs,
// side by side, on one thread: in pieces of a quarter of a megabyte, as
// the filter's, into one buffer that stays in the caches; beside the bare
// loop and memcpy of the same bytes.
void SimdTargetRows(const std::string& utf8, const std::string& gbk, double bareRate) {
  using uescape::ConversionMode;
  using uescape::PieceConverter;
  using uescape::TextEncoding;
  constexpr std::size_t kPiece = 256 << 10;
  auto convert = [](PieceConverter converter, const std::string& input, std::vector<char>& out) {
    uescape::PieceState state;
    for (std::size_t at = 0; at < input.size(); at += kPiece) {
      const std::string_view piece = std::string_view(input).substr(at, kPiece);
      state = converter.Convert(piece, state, at + kPiece >= input.size(), out.data()).state;
    }
  };
  // Own escapes of the UTF-8 text, to decode.
  std::string escapes;
  {
    PieceConverter own(ConversionMode::OwnEscapes(TextEncoding::kUtf8));
    std::vector<char> out(own.OutputRoom(kPiece));
    uescape::PieceState state;
    for (std::size_t at = 0; at < utf8.size(); at += kPiece) {
      const uescape::PieceResult result =
          own.Convert(std::string_view(utf8).substr(at, kPiece), state, at + kPiece >= utf8.size(), out.data());
      escapes.append(out.data(), result.end);
      state = result.state;
    }
  }
  struct Conversion {
    const char* what;
    PieceConverter converter;
    const std::string* input;
  };
  const Conversion conversions[] = {
      {"window escapes from UTF-8", PieceConverter(ConversionMode::WindowEscapes(TextEncoding::kUtf8)), &utf8},
      {"own escapes from UTF-8", PieceConverter(ConversionMode::OwnEscapes(TextEncoding::kUtf8)), &utf8},
      {"decoding own escapes to UTF-8", PieceConverter(ConversionMode::Decoding(TextEncoding::kUtf8, TextEncoding::kUtf8)), &escapes},
      {"window escapes from code page 936", PieceConverter(ConversionMode::WindowEscapes(TextEncoding::kGbk)), &gbk},
  };
  const std::vector<std::string_view> targets = uescape::simd::AvailableTargets();
  const std::string inUse(uescape::simd::ChosenTarget());

  const double copyRate = MemcpyRate(gbk);

  std::printf("\nEach conversion under each SIMD target, one thread, in memory: MB/s of input (× bare loop)\n\n");
  std::printf("| %-36s |", "conversion");
  for (const std::string_view target : targets) std::printf(" %-17.*s |", static_cast<int>(target.size()), target.data());
  std::printf("\n|%s|", std::string(38, '-').c_str());
  for (std::size_t i = 0; i < targets.size(); ++i) std::printf("%s|", std::string(19, '-').c_str());
  std::printf("\n");
  for (const Conversion& conversion : conversions) {
    std::vector<char> out(conversion.converter.OutputRoom(kPiece));
    std::printf("| %-36s |", conversion.what);
    for (const std::string_view target : targets) {
      uescape::simd::UseTarget(target);
      // As many tries as the bare loop has, the best of them.
      double best = 1e30;
      for (int i = 0; i < 5; ++i) {
        const Clock::time_point start = Clock::now();
        convert(conversion.converter, *conversion.input, out);
        best = std::min(best, Seconds(start));
      }
      const double rate = static_cast<double>(conversion.input->size()) / best / 1e6;
      std::printf(" %8.1f (%5.2f×) |", rate, rate / bareRate);
    }
    std::printf("\n");
  }
  uescape::simd::UseTarget(inUse);
  std::printf("| %-36s | %8.1f (%5.2f×) | (any target)\n", "memcpy of the code page 936 text", copyRate,
              copyRate / bareRate);
  std::printf("| %-36s | %8.1f (%5.2f×) |\n", "bare lookup loop", bareRate, 1.0);
}

// The text with `insert` after every eighth run of characters between
// spaces or line breaks.
std::string WithEveryEighthPiece(const std::string& text, std::string_view insert) {
  std::string with;
  with.reserve(text.size() + text.size() / 8);
  int pieces = 0;
  for (const char c : text) {
    with += c;
    if ((c == ' ' || c == '\n') && ++pieces % 8 == 0) with += insert;
  }
  return with;
}

// The same conversion on the same text with a four-byte character (an
// emoji, a CJK Extension B character) or a backslash in about every
// eighth piece: rates side by side, which must not fall off a cliff.
void NoCliffRows(const std::string& utf8) {
  using uescape::ConversionMode;
  using uescape::PieceConverter;
  using uescape::TextEncoding;
  constexpr std::size_t kPiece = 256 << 10;
  auto rate = [](const PieceConverter& converter, const std::string& input) {
    std::vector<char> out(converter.OutputRoom(kPiece));
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
      const Clock::time_point start = Clock::now();
      uescape::PieceState state;
      for (std::size_t at = 0; at < input.size(); at += kPiece) {
        state = converter.Convert(std::string_view(input).substr(at, kPiece), state, at + kPiece >= input.size(),
                                  out.data()).state;
      }
      best = std::min(best, Seconds(start));
    }
    return static_cast<double>(input.size()) / best / 1e6;
  };
  auto ownEscapesOf = [](const std::string& text) {
    const uescape::ConvertedText escaped = uescape::ConvertToOwnEscapesInOnePass(text, TextEncoding::kUtf8);
    return escaped.bytes;
  };
  const std::string emoji = WithEveryEighthPiece(utf8, "\xF0\x9F\x98\x80");
  const std::string extensionB = WithEveryEighthPiece(utf8, "\xF0\xA0\x80\x80");
  const std::string backslashes = WithEveryEighthPiece(utf8, "\\");
  const PieceConverter window(ConversionMode::WindowEscapes(TextEncoding::kUtf8));
  const PieceConverter own(ConversionMode::OwnEscapes(TextEncoding::kUtf8));
  const PieceConverter decoding(ConversionMode::Decoding(TextEncoding::kUtf8, TextEncoding::kUtf8));
  struct Row {
    const char* what;
    const PieceConverter* converter;
    std::string plain, mixed;
  };
  const Row rows[] = {
      {"window escapes, an emoji every 8th piece", &window, utf8, emoji},
      {"window escapes, Extension B every 8th piece", &window, utf8, extensionB},
      {"own escapes, an emoji every 8th piece", &own, utf8, emoji},
      {"own escapes, a backslash every 8th piece", &own, utf8, backslashes},
      {"decoding, an emoji every 8th piece", &decoding, ownEscapesOf(utf8), ownEscapesOf(emoji)},
      {"decoding, a backslash every 8th piece", &decoding, ownEscapesOf(utf8), ownEscapesOf(backslashes)},
  };
  std::printf("\nNo cliff: the mixed text, and the same with a character of another kind in about every eighth\n"
              "piece, under %.*s, one thread, in memory (MB/s of input)\n\n",
              static_cast<int>(uescape::simd::ChosenTarget().size()), uescape::simd::ChosenTarget().data());
  std::printf("| %-46s | %9s | %9s | %6s |\n", "conversion", "without", "with", "ratio");
  std::printf("|%s|%s|%s|%s|\n", std::string(48, '-').c_str(), std::string(11, '-').c_str(),
              std::string(11, '-').c_str(), std::string(8, '-').c_str());
  for (const Row& row : rows) {
    const double plain = rate(*row.converter, row.plain);
    const double mixed = rate(*row.converter, row.mixed);
    std::printf("| %-46s | %9.1f | %9.1f | %6.2f |\n", row.what, plain, mixed, mixed / plain);
  }
}

struct Utf8Form {
  const char* what;
  std::string file;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s UESCAPE_CLI [DATA_FOLDER [--kernels]]\n", argv[0]);
    return 2;
  }
  const std::string cli = argv[1];
  const std::string folder = argc > 2 ? argv[2] : ".";
  // --kernels: the conversions in memory alone, under each SIMD target,
  // and the texts without and with characters of other kinds.
  const bool kernelsOnly = argc > 3 && std::string_view(argv[3]) == "--kernels";
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::string gbkFile = folder + "/mixed-256MiB.gbk";
  const std::string sampleFile = folder + "/mixed-16MiB.gbk";
  const Utf8Form utf8Forms[] = {{"mixed", folder + "/mixed-256MiB.utf8"},
                                {"all-ASCII", folder + "/ascii-256MiB.utf8"},
                                {"all-Chinese", folder + "/chinese-256MiB.utf8"}};
  // The text is made by a child process, so that this one is still small
  // when it starts the filter: a child's peak memory counts its parent's
  // until it has started a program of its own.
  if (const pid_t maker = fork(); maker == 0) {
    const std::string text = uescape::testing::MixedGbkText(kTextBytes, 256);
    WriteFile(gbkFile, text);
    WriteFile(sampleFile, std::string_view(text).substr(0, kToolSampleBytes));
    WriteUtf8Lines(utf8Forms[0].file, kTextBytes, 60, 35);
    WriteUtf8Lines(utf8Forms[1].file, kTextBytes, 0, 100);
    WriteUtf8Lines(utf8Forms[2].file, kTextBytes, 100, 0);
    _exit(0);
  } else {
    waitpid(maker, nullptr, 0);
  }

  if (kernelsOnly) {
    const std::string text = ReadFile(gbkFile);
    const std::vector<ReadyEscape> table = FlatTable();
    const std::string padded = text + std::string(8, '\0');
    std::vector<char> out(6 * text.size() + 16, 1);
    double bare = 1e30;
    for (int i = 0; i < 5; ++i) {
      const Clock::time_point start = Clock::now();
      BareLoop(table, reinterpret_cast<const unsigned char*>(padded.data()), text.size(), out.data());
      bare = std::min(bare, Seconds(start));
    }
    const std::string utf8 = ReadFile(utf8Forms[0].file);
    SimdTargetRows(utf8, text, static_cast<double>(text.size()) / bare / 1e6);
    NoCliffRows(utf8);
    return 0;
  }

  const std::string allCores = std::to_string(cores);
  // Each run on all cores beside its run on one thread, taking turns.
  const std::vector<Run> gbkRuns = BestTakingTurns(5, {{{cli, "-f", "gbk", gbkFile}},
                                                       {{cli, "-f", "gbk", "--threads", "1", gbkFile}},
                                                       {{cli, "-f", "gbk"}, gbkFile}});
  const Run filterAll = gbkRuns[0], filterOne = gbkRuns[1], filterPipe = gbkRuns[2];
  Run utf8All[3], utf8One[3];
  bool failed = filterAll.status != 0 || filterOne.status != 0 || filterPipe.status != 0;
  for (int form = 0; form < 3; ++form) {
    const std::vector<Run> runs =
        BestTakingTurns(5, {{{cli, utf8Forms[form].file}}, {{cli, "--threads", "1", utf8Forms[form].file}}});
    utf8All[form] = runs[0];
    utf8One[form] = runs[1];
    failed = failed || utf8All[form].status != 0 || utf8One[form].status != 0;
  }
  // Own escapes of the mixed and the all-ASCII UTF-8 text.
  Run ownAll[2], ownOne[2];
  for (int form = 0; form < 2; ++form) {
    const std::vector<Run> runs =
        BestTakingTurns(5, {{{cli, "--escapes=own", utf8Forms[form].file}},
                            {{cli, "--escapes=own", "--threads", "1", utf8Forms[form].file}}});
    ownAll[form] = runs[0];
    ownOne[form] = runs[1];
    failed = failed || ownAll[form].status != 0 || ownOne[form].status != 0;
  }
  if (failed) {
    std::fprintf(stderr, "%s failed\n", cli.c_str());
    return 1;
  }

  // Escapes back to text: 256 MiB of the conversion's own output of the
  // mixed UTF-8 text, with --lines, rated by those bytes. One line break a
  // line keeps uconv's transliterator, which takes a line at a time, from
  // a single line of 16 MiB, where its time grows with the square of the
  // line (2.3 s for 1 MB, where lines take 0.05 s). Run before this
  // process reads the text: a spawned child's peak memory counts its
  // parent's until it has started its program.
  const std::string escapesFile = folder + "/escapes-256MiB.txt";
  const std::string escapesSample = folder + "/escapes-16MiB.txt";
  if (Spawn({cli, "--lines", "-o", escapesFile, utf8Forms[0].file}, "/dev/null").status != 0) {
    std::fprintf(stderr, "%s failed\n", cli.c_str());
    return 1;
  }
  constexpr std::size_t kEscapeBytes = kTextBytes;
  std::filesystem::resize_file(escapesFile, kEscapeBytes);
  const std::vector<Run> decodeRuns =
      BestTakingTurns(5, {{{cli, "-d", "--threads", "1", escapesFile}}, {{cli, "-d", escapesFile}}});
  const Run decodeOne = decodeRuns[0], decodeAll = decodeRuns[1];
  if (decodeOne.status != 0 || decodeAll.status != 0) {
    std::fprintf(stderr, "%s -d failed\n", cli.c_str());
    return 1;
  }

  std::string text(kTextBytes, '\0');
  std::ifstream(gbkFile, std::ios::binary).read(text.data(), static_cast<std::streamsize>(text.size()));
  const double bytes = static_cast<double>(text.size());

  // The bare loop, best of five, into an output made ready beforehand.
  const std::vector<ReadyEscape> table = FlatTable();
  std::string padded = text + std::string(8, '\0');
  std::vector<char> out(6 * text.size() + 16, 1);
  double bare = 1e30;
  std::size_t written = 0;
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point start = Clock::now();
    written = BareLoop(table, reinterpret_cast<const unsigned char*>(padded.data()), text.size(), out.data());
    bare = std::min(bare, Seconds(start));
  }
  const double bareRate = bytes / bare / 1e6;
  memcpyRate = MemcpyRate(text);
  std::printf("256 MiB of mixed GBK text (%zu MB of escapes), %u cores; rates are MB/s of input\n\n",
              written / 1000000, cores);
  std::printf("| %-48s | %5s | %9s | %6s | %8s | %10s | %9s |\n", "converter", "cores", "MB/s", "× bare",
              "× memcpy", "× 1 thread", "peak RSS");
  std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(50, '-').c_str(), std::string(7, '-').c_str(),
              std::string(11, '-').c_str(), std::string(8, '-').c_str(), std::string(10, '-').c_str(),
              std::string(12, '-').c_str(), std::string(11, '-').c_str());
  Row("bare lookup loop, in memory", "1", bytes, bare, bareRate, 0);

  Row("uescape-cli -f gbk FILE", allCores.c_str(), bytes, filterAll.seconds, bareRate, filterAll.peakKilobytes,
      filterOne.seconds);
  Row("uescape-cli -f gbk --threads 1 FILE", "1", bytes, filterOne.seconds, bareRate, filterOne.peakKilobytes);
  Row("uescape-cli -f gbk < FILE", allCores.c_str(), bytes, filterPipe.seconds, bareRate, filterPipe.peakKilobytes,
      filterOne.seconds);
  // UTF-8, rated by its own bytes.
  for (int form = 0; form < 3; ++form) {
    const double utf8Bytes = static_cast<double>(std::filesystem::file_size(utf8Forms[form].file));
    const std::string one = std::string("uescape-cli --threads 1 FILE, ") + utf8Forms[form].what + " UTF-8";
    const std::string all = std::string("uescape-cli FILE, ") + utf8Forms[form].what + " UTF-8";
    Row(one.c_str(), "1", utf8Bytes, utf8One[form].seconds, bareRate, utf8One[form].peakKilobytes);
    Row(all.c_str(), allCores.c_str(), utf8Bytes, utf8All[form].seconds, bareRate, utf8All[form].peakKilobytes,
        utf8One[form].seconds);
    if (form == 0) {
      // The conversion alone, in pieces of a quarter of a megabyte as the
      // filter's, into one buffer that stays in the caches.
      const std::string utf8 = ReadFile(utf8Forms[form].file);
      constexpr std::size_t kPiece = 256 << 10;
      std::vector<char> escapes(uescape::Utf8OutputRoom(kPiece));
      double best = 1e30;
      for (int i = 0; i < 5; ++i) {
        const Clock::time_point start = Clock::now();
        uescape::WindowEscapesFromUtf8 conversion(uescape::LineBreaks::kEscaped);
        for (std::size_t at = 0; at < utf8.size(); at += kPiece) {
          conversion.Convert(std::string_view(utf8).substr(at, kPiece), escapes.data());
        }
        conversion.Finish(escapes.data());
        best = std::min(best, Seconds(start));
      }
      Row("UTF-8 to escapes in one pass, in memory (mixed)", "1", utf8Bytes, best, bareRate, 0);
      LibraryRows(utf8, bareRate, utf8One[form].seconds);
    }
  }

  {
    uescape::testing::PlainTextBox input(text), output;
    const Clock::time_point start = Clock::now();
    uescape::ConvertText(input, output);
    Row("the window's conversion (ConvertText), in memory", "1", bytes, Seconds(start), bareRate, 0);
  }

  const double sample = static_cast<double>(kToolSampleBytes);
  const Run uconv = Best(1, {"uconv", "-f", "gbk", "-t", "utf-8", "-x", "Any-Hex/Java", sampleFile}, "/dev/null");
  if (uconv.status == 0) {
    Row("uconv -x Any-Hex/Java (16 MiB)", "1", sample, uconv.seconds, bareRate, 0);
  } else {
    std::printf("| %-44s | not run (icu-devtools)\n", "uconv");
  }
  const std::string script =
      "import sys\n"
      "text = sys.stdin.buffer.read().decode('gbk', errors='replace')\n"
      "sys.stdout.write(''.join('\\\\u%04X' % ord(c) for c in text))\n";
  const Run python = Best(1, {"python3", "-c", script}, sampleFile);
  if (python.status == 0) {
    Row("a Python script (16 MiB)", "1", sample, python.seconds, bareRate, 0);
  }

  // Own escapes, rated by the UTF-8 bytes read, beside what people use
  // for them today on the first 16 MiB (whole lines) of the mixed text:
  // uconv's hex transliterator over what is not ASCII, and a short Python
  // script that writes the same escapes.
  for (int form = 0; form < 2; ++form) {
    const double utf8Bytes = static_cast<double>(std::filesystem::file_size(utf8Forms[form].file));
    const std::string one = std::string("uescape-cli --escapes=own --threads 1, ") + utf8Forms[form].what;
    const std::string all = std::string("uescape-cli --escapes=own FILE, ") + utf8Forms[form].what;
    Row(one.c_str(), "1", utf8Bytes, ownOne[form].seconds, bareRate, ownOne[form].peakKilobytes);
    Row(all.c_str(), allCores.c_str(), utf8Bytes, ownAll[form].seconds, bareRate, ownAll[form].peakKilobytes,
        ownOne[form].seconds);
  }
  {
    const std::string ownSample = folder + "/mixed-16MiB.utf8";
    std::string lines = ReadStart(utf8Forms[0].file, kToolSampleBytes);
    lines.resize(lines.rfind('\n') + 1);
    WriteFile(ownSample, lines);
    const double ownSampleBytes = static_cast<double>(lines.size());
    const Run uconvOwn = Best(1, {"uconv", "-f", "utf-8", "-t", "utf-8", "-x", "[^\\u0000-\\u007F] Any-Hex/Java",
                                  ownSample}, "/dev/null");
    if (uconvOwn.status == 0) {
      Row("uconv -x '[^\\u0000-\\u007F] Any-Hex/Java' (16 MiB)", "1", ownSampleBytes, uconvOwn.seconds, bareRate, 0);
    }
    const std::string ownScript =
        "import re, sys\n"
        "def escape(m):\n"
        "    units = m.group().encode('utf-16-be')\n"
        "    return ''.join('\\\\u%02X%02X' % (units[i], units[i + 1]) for i in range(0, len(units), 2))\n"
        "text = sys.stdin.buffer.read().decode('utf-8')\n"
        "sys.stdout.write(re.sub('[^\\x00-\\x7f]', escape, text))\n";
    const Run pythonOwn = Best(1, {"python3", "-c", ownScript}, ownSample);
    if (pythonOwn.status == 0) Row("a Python script, own escapes (16 MiB)", "1", ownSampleBytes, pythonOwn.seconds, bareRate, 0);
    std::remove(ownSample.c_str());
  }

  const double escapeBytes = static_cast<double>(kEscapeBytes);
  Row("uescape-cli -d --threads 1 FILE, 256 MiB escapes", "1", escapeBytes, decodeOne.seconds, bareRate,
      decodeOne.peakKilobytes);
  Row("uescape-cli -d FILE, 256 MiB of escapes", allCores.c_str(), escapeBytes, decodeAll.seconds, bareRate,
      decodeAll.peakKilobytes, decodeOne.seconds);
  // Whole lines: Python's unicode_escape refuses a backslash at the end.
  std::string lines = ReadStart(escapesFile, kToolSampleBytes);
  lines.resize(lines.rfind('\n') + 1);
  WriteFile(escapesSample, lines);
  const double escapeSample = static_cast<double>(lines.size());
  const Run hexAny = Best(1, {"uconv", "-f", "utf-8", "-t", "utf-8", "-x", "Hex-Any/Java", escapesSample}, "/dev/null");
  if (hexAny.status == 0) Row("uconv -x Hex-Any/Java (16 MiB of escapes)", "1", escapeSample, hexAny.seconds, bareRate, 0);
  const std::string unescape =
      "import sys\n"
      "text = sys.stdin.buffer.read().decode('unicode_escape')\n"
      "sys.stdout.buffer.write(text.encode('utf-8', 'surrogatepass'))\n";
  const Run pythonDecode = Best(1, {"python3", "-c", unescape}, escapesSample);
  if (pythonDecode.status == 0) {
    Row("Python's unicode_escape (16 MiB of escapes)", "1", escapeSample, pythonDecode.seconds, bareRate, 0);
  }
  std::remove(escapesFile.c_str());
  std::remove(escapesSample.c_str());

  // After the filter's table, each conversion in memory under each target.
  const std::string mixedUtf8 = ReadFile(utf8Forms[0].file);
  SimdTargetRows(mixedUtf8, text, bareRate);
  NoCliffRows(mixedUtf8);

  std::remove(gbkFile.c_str());
  for (const Utf8Form& form : utf8Forms) std::remove(form.file.c_str());
  std::remove(sampleFile.c_str());
  return 0;
}
