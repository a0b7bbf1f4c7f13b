// The targets that this build compiled the block kernels for, best first.
#pragma once

#include <span>

#include "simd/block_kernels.h"

namespace uescape::simd {

// The instruction sets a target needs.
enum class Isa { kPortable, kSsse3, kSse4, kAvx2, kAvx512, kAvx512Vbmi2, kNeon, kWasmSimd128 };

struct CompiledTarget {
  const char* name;  // as UESCAPE_SIMD and --version name it
  Isa isa;
  BlockKernels kernels;
};

std::span<const CompiledTarget> CompiledTargets();

// Whether this processor, and its system, run a target's instructions.
bool ProcessorRuns(Isa isa);

}  // namespace uescape::simd
