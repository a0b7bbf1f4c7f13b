#include "simd/simd_targets.h"

#include <cstdlib>

#include "simd/block_kernels.h"
#include "simd/compiled_targets.h"

namespace uescape::simd {
namespace {

const CompiledTarget* Find(std::string_view name) {
  for (const CompiledTarget& target : CompiledTargets()) {
    if (target.name == name) return &target;
  }
  return nullptr;
}

const CompiledTarget& BestTarget() {
  for (const CompiledTarget& target : CompiledTargets()) {
    if (ProcessorRuns(target.isa)) return target;
  }
  // The portable target runs everywhere, and every build compiles it.
  return CompiledTargets().back();
}

// UESCAPE_SIMD's value, or null where it is unset or empty.
const char* WantedTarget() {
  const char* const wanted = std::getenv(kTargetVariable);
  return wanted != nullptr && *wanted != '\0' ? wanted : nullptr;
}

const CompiledTarget& InitialTarget() {
  const char* const wanted = WantedTarget();
  if (wanted != nullptr) {
    const CompiledTarget* named = Find(wanted);
    if (named != nullptr && ProcessorRuns(named->isa)) return *named;
  }
  return BestTarget();
}

const CompiledTarget* chosenTarget = &InitialTarget();

}  // namespace

// Set with the target, before main, so that the kernels' callers find it
// without a check.
const BlockKernels* chosenKernels = &chosenTarget->kernels;

std::vector<std::string_view> AvailableTargets() {
  std::vector<std::string_view> names;
  for (const CompiledTarget& target : CompiledTargets()) {
    if (ProcessorRuns(target.isa)) names.emplace_back(target.name);
  }
  return names;
}

std::string_view ChosenTarget() { return chosenTarget->name; }

std::optional<MisnamedTarget> MisnamedTargetInEnvironment() {
  const char* const wanted = WantedTarget();
  if (wanted == nullptr) return std::nullopt;
  const CompiledTarget* named = Find(wanted);
  if (named != nullptr && ProcessorRuns(named->isa)) return std::nullopt;
  return MisnamedTarget{wanted, named != nullptr};
}

bool UseTarget(std::string_view name) {
  const CompiledTarget* named = Find(name);
  if (named == nullptr || !ProcessorRuns(named->isa)) return false;
  chosenTarget = named;
  chosenKernels = &named->kernels;
  return true;
}

}  // namespace uescape::simd
