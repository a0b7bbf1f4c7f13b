// What the filter says of the SIMD target its kernels run on.
#pragma once

#include <optional>
#include <string>

namespace uescape::cli {

// "SIMD: CHOSEN (available: A B C ...)", with its line break.
std::string SimdLine();

// The usage error for an UESCAPE_SIMD that names no target this
// processor runs, without the program's name; none where it names one or
// is unset.
std::optional<std::string> SimdTargetError();

}  // namespace uescape::cli
