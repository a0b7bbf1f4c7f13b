// What the processor runs, asked of it with CPUID, and what the system
// saves on a thread switch, asked with XGETBV: a processor may have AVX
// registers that a system does not save, and then they must not be used.
#include "simd/compiled_targets.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define UESCAPE_X86 1
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#endif

namespace uescape::simd {
namespace {

#if defined(UESCAPE_X86)
struct CpuidRegisters {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

CpuidRegisters Cpuid(std::uint32_t leaf, std::uint32_t subleaf) {
  CpuidRegisters r;
#if defined(_MSC_VER) && !defined(__clang__)
  int values[4];
  __cpuidex(values, static_cast<int>(leaf), static_cast<int>(subleaf));
  r = {static_cast<std::uint32_t>(values[0]), static_cast<std::uint32_t>(values[1]),
       static_cast<std::uint32_t>(values[2]), static_cast<std::uint32_t>(values[3])};
#else
  __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
#endif
  return r;
}

// The state components the system saves (XCR0); only asked where the
// processor says the system has enabled XGETBV (OSXSAVE).
std::uint64_t SavedStates() {
#if defined(_MSC_VER) && !defined(__clang__)
  return _xgetbv(0);
#else
  std::uint32_t low, high;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (std::uint64_t{high} << 32) | low;
#endif
}

bool Bit(std::uint32_t value, int bit) { return ((value >> bit) & 1) != 0; }

struct X86Features {
  bool ssse3 = false, sse4 = false, avx2 = false, avx512 = false, avx512Vbmi2 = false;
};

// What each of Highway's x86 targets asks of the processor: SSE4 takes
// CLMUL and AES with it, AVX2 takes BMI1, BMI2, FMA, F16C, LZCNT and
// MOVBE, AVX-512 takes F, VL, DQ and BW, and the later AVX-512 takes
// VBMI, VBMI2, VPCLMULQDQ, VAES, BITALG, VPOPCNTDQ and AVX-VNNI with them.
X86Features DetectX86() {
  X86Features features;
  const CpuidRegisters basic = Cpuid(0, 0);
  if (basic.eax < 1) return features;
  const CpuidRegisters leaf1 = Cpuid(1, 0);
  features.ssse3 = Bit(leaf1.ecx, 9);
  features.sse4 = features.ssse3 && Bit(leaf1.ecx, 19) && Bit(leaf1.ecx, 20) && Bit(leaf1.ecx, 1) &&
                  Bit(leaf1.ecx, 25);
  const bool osSaves = Bit(leaf1.ecx, 27);
  const bool avx = Bit(leaf1.ecx, 28);
  if (!features.sse4 || !osSaves || !avx || basic.eax < 7) return features;
  const std::uint64_t saved = SavedStates();
  const bool savesYmm = (saved & 0x6) == 0x6;                 // SSE and AVX state
  const bool savesZmm = savesYmm && (saved & 0xE0) == 0xE0;  // opmask and the upper ZMM registers
  const CpuidRegisters leaf7 = Cpuid(7, 0);
  const CpuidRegisters extended = Cpuid(0x80000000u, 0);
  const bool lzcnt = extended.eax >= 0x80000001u && Bit(Cpuid(0x80000001u, 0).ecx, 5);
  features.avx2 = savesYmm && Bit(leaf7.ebx, 5) && Bit(leaf7.ebx, 3) && Bit(leaf7.ebx, 8) &&
                  Bit(leaf1.ecx, 12) && Bit(leaf1.ecx, 29) && Bit(leaf1.ecx, 22) && lzcnt;
  features.avx512 = features.avx2 && savesZmm && Bit(leaf7.ebx, 16) && Bit(leaf7.ebx, 31) &&
                    Bit(leaf7.ebx, 17) && Bit(leaf7.ebx, 30);
  const bool avxVnni = leaf7.eax >= 1 && Bit(Cpuid(7, 1).eax, 4);
  features.avx512Vbmi2 = features.avx512 && Bit(leaf7.ecx, 1) && Bit(leaf7.ecx, 6) && Bit(leaf7.ecx, 10) &&
                         Bit(leaf7.ecx, 9) && Bit(leaf7.ecx, 12) && Bit(leaf7.ecx, 14) && avxVnni;
  return features;
}
#endif

}  // namespace

bool ProcessorRuns(Isa isa) {
  switch (isa) {
    case Isa::kPortable:
      return true;
#if defined(UESCAPE_X86)
    case Isa::kSsse3:
      return DetectX86().ssse3;
    case Isa::kSse4:
      return DetectX86().sse4;
    case Isa::kAvx2:
      return DetectX86().avx2;
    case Isa::kAvx512:
      return DetectX86().avx512;
    case Isa::kAvx512Vbmi2:
      return DetectX86().avx512Vbmi2;
#endif
    // A module or program built with these runs only where they are.
    case Isa::kNeon:
    case Isa::kWasmSimd128:
      return true;
    default:
      return false;
  }
}

}  // namespace uescape::simd
