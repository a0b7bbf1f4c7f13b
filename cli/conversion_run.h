// One run of the filter: every input read, converted and written in order,
// on as many threads as asked for.
#pragma once

#include "cli/options.h"

namespace uescape::cli {

// Returns the exit status: 0, or 1 when an input could not be read or was
// not in its encoding, or the output could not be written. Messages go to
// standard error, one line each.
int RunConversion(const Options& options);

}  // namespace uescape::cli
