// codepage/ is the base of the program: the code page that convert/ and
// fileio/ share. It includes nothing of the project.
//
// The process-wide code page that both the converter and the file layer read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kovrel {

// The number of the system's double-byte ANSI code page (932 for Japanese),
// or 0 for a single-byte one. Fixed once at start-up by the program; tests
// may set it directly.
extern std::uint32_t ActiveCodePage;

// Whether `codePage` is one of the double-byte code pages whose lead-byte
// ranges are known here (active_code_page.cpp lists them), so that the
// start-up need not ask the system for them.
bool HasFixedLeadBytes(std::uint32_t codePage);

// Whether `byte` starts a double-byte character under ActiveCodePage: by the
// fixed ranges of a code page that has them, else by the ranges given to
// SetLeadByteRanges; under 0 there are no lead bytes.
bool IsLeadByte(unsigned char byte);

// Takes the lead-byte ranges the system reports for a double-byte code page
// outside the fixed ones: pairs of first and last byte, ended by a zero
// pair or after `count` bytes (the layout of the system's code page
// information). Called at start-up beside setting ActiveCodePage; null or
// an empty list means no lead bytes.
void SetLeadByteRanges(const unsigned char* pairs, std::size_t count);

}  // namespace kovrel
