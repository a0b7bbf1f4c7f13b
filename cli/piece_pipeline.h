// Reading, converting and delivering the pieces of a run's inputs in
// order: on this thread alone, or on several that each read a piece in
// turn, convert it side by side with the others and deliver it in turn.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/piece_writer.h"

namespace uescape::cli {

// Pieces of a quarter of a megabyte: their escapes (at most six bytes for
// each byte, and a line feed for each with --lines) stay in the
// processor's caches. Each thread holds one piece at a time, at the most
// 2 MiB (its bytes and the room for its escapes), and 0.5 MiB more (a
// UTF-8 piece in code page 936): 16 threads stay under 40 MiB, and the
// program under 64 MiB, whatever the input and the machine.
constexpr std::size_t kPieceBytes = 256 << 10;
constexpr unsigned kMostThreads = 16;

// Read, convert, deliver, one piece after another on this thread; the
// writer's Finish() at the end.
int ConvertOnOneThread(const Options& options, const std::vector<std::string>& names, Writer& writer);

// The same on `threads` threads (1: this one alone).
int ConvertOnThreads(const Options& options, const std::vector<std::string>& names, unsigned threads,
                     Writer& writer);

}  // namespace uescape::cli
