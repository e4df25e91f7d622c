// The vector kernels, each compiled in a file of its own with the flags of
// its instruction set, and only for the machine it runs on: the x86 ones
// for x86, the NEON one for 64-bit ARM. Each returns nullptr where its file
// was built without its instruction set; whether the CPU can run it is for
// the caller to ask.
#pragma once

#include "convert/fast_lines.h"

namespace kovrel {

const FastLinesKernelInfo* Sse2FastLinesKernel();
const FastLinesKernelInfo* Avx2FastLinesKernel();
// The AVX2 walk on the block width that this build's kernel does not use
// (32 bytes in a 64-bit build, 64 in a 32-bit one), never chosen; nullptr
// like the others where its file was built without its instruction set.
const FastLinesKernelInfo* Avx2OtherWidthFastLinesKernel();

// That walk where this CPU runs it, else nullptr (also where no x86 kernel
// is built), for the tests, the fuzz target and the timing program to
// compare beside the kernels of the list (fast_lines.cpp).
const FastLinesKernelInfo* RunnableAvx2OtherWidthKernel();
const FastLinesKernelInfo* Avx512FastLinesKernel();
const FastLinesKernelInfo* NeonFastLinesKernel();

}  // namespace kovrel
