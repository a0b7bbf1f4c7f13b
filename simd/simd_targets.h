// Which target's kernels run: the best that this processor runs, chosen
// once, at start, unless the environment variable UESCAPE_SIMD names
// another that it runs. The filter refuses a name that is no such target
// (MisnamedTarget); the library, which may not end its caller, uses the
// best target then, and says which it uses (ChosenTarget).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace uescape::simd {

inline constexpr char kTargetVariable[] = "UESCAPE_SIMD";

// The names of the targets this processor runs, best first.
std::vector<std::string_view> AvailableTargets();

// The name of the target in use.
std::string_view ChosenTarget();

// Why UESCAPE_SIMD, where it is set, names no target that this processor
// runs: "NAME" is unknown, or this processor cannot run it. None where the
// variable is unset or names such a target.
struct MisnamedTarget {
  std::string name;
  bool known;  // a target of this build that this processor cannot run
};
std::optional<MisnamedTarget> MisnamedTargetInEnvironment();

// Uses the named target from here on; false (and nothing changes) where
// this processor does not run it. For tests and benchmarks, which compare
// targets in one run, on one thread.
bool UseTarget(std::string_view name);

}  // namespace uescape::simd
