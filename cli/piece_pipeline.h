// Reading, converting and delivering the pieces of a run's inputs in
// order: on this thread alone, or with a reader thread and workers that
// convert pieces side by side.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/piece_writer.h"

namespace uescape::cli {

// Pieces of a quarter of a megabyte: their escapes (at most six bytes for
// each byte, and a line feed for each with --lines) stay in the
// processor's caches. At the most, a piece in flight holds 2 MiB (its
// bytes and the room for its escapes) and a thread 0.5 MiB (a UTF-8 piece
// in code page 936): 20 pieces and 16 threads stay under 50 MiB, and the
// program under 64 MiB, whatever the input and the machine.
constexpr std::size_t kPieceBytes = 256 << 10;
constexpr unsigned kMostThreads = 16;
constexpr std::size_t kMostPiecesInFlight = 20;

// Read, convert, deliver, one piece after another on this thread; the
// writer's Finish() at the end.
int ConvertOnOneThread(const Options& options, const std::vector<std::string>& names, Writer& writer);

// The same on `threads` threads (1: this one alone).
int ConvertOnThreads(const Options& options, const std::vector<std::string>& names, unsigned threads,
                     Writer& writer);

}  // namespace uescape::cli
