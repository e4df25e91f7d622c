// codepage/ is the base of the program: the code page that convert/ and
// fileio/ share. It includes nothing of the project.
//
// The process-wide code page that both the converter and the file layer read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kovrel {

// The number of the system's double-byte ANSI code page (932 for Japanese,
// 936, 949, 950, 1361, ...), or 0 for a single-byte one. Fixed once at
// start-up by the program; tests may set it directly.
extern std::uint32_t ActiveCodePage;

// Whether `byte` starts a double-byte character under ActiveCodePage. The
// code pages 932, 936, 949, 950 and 1361 have fixed ranges; any other
// double-byte code page uses the ranges given to SetLeadByteRanges; under 0
// there are no lead bytes.
bool IsLeadByte(unsigned char byte);

// Takes the lead-byte ranges the system reports for a double-byte code page
// outside the fixed ones: pairs of first and last byte, ended by a zero
// pair or after `count` bytes (the layout of the system's code page
// information). Called at start-up beside setting ActiveCodePage; null or
// an empty list means no lead bytes.
void SetLeadByteRanges(const unsigned char* pairs, std::size_t count);

}  // namespace kovrel
