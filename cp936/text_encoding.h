// The two encodings the filter reads and writes text in.
#pragma once

namespace uescape {

enum class TextEncoding { kUtf8, kGbk };

}  // namespace uescape
