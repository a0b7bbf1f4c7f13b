// Linked into the conversion tests that run once more under each SIMD
// target: a run under a target that this processor does not run ends at
// once with status 77, which CTest counts as skipped (else the kernels
// would be the best target's, and the run would pass in the other's
// name); a name that is no target of this build fails the run.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "simd/simd_targets.h"

namespace {

const bool checked = [] {
  const std::optional<uescape::simd::MisnamedTarget> misnamed = uescape::simd::MisnamedTargetInEnvironment();
  if (misnamed) {
    std::fprintf(stderr, "UESCAPE_SIMD=%s: %s\n", misnamed->name.c_str(),
                 misnamed->known ? "this processor does not run it: skipped" : "no such target in this build");
    std::exit(misnamed->known ? 77 : 1);
  }
  return true;
}();

}  // namespace
