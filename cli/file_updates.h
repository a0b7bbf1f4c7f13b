// -i and --check: each FILE converted on its own and laid beside itself.
// -i replaces a file that its conversion changes; --check lists it.
#pragma once

#include "cli/options.h"

namespace uescape::cli {

// Files that fit in a few pieces go to the `threads` threads side by
// side, a whole file to each; a larger file goes after them on all the
// threads at once, as a single input does. Returns the exit status: 0; 1
// when a file failed (its message written, the file as it was) or, with
// --check, when one was listed.
int UpdateFiles(const Options& options, unsigned threads);

}  // namespace uescape::cli
