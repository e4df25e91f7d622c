// The process-wide code page that both the converter and the file layer read.
#pragma once

#include <cstdint>

namespace kovrel {

// The number of the system's double-byte ANSI code page (932 for Japanese,
// 936, 949, 950, 1361, ...), or 0 for a single-byte one. Fixed once at
// start-up by the program; tests may set it directly.
extern std::uint32_t ActiveCodePage;

}  // namespace kovrel
