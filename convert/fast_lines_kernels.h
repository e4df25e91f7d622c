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
const FastLinesKernelInfo* Avx512FastLinesKernel();
const FastLinesKernelInfo* NeonFastLinesKernel();

}  // namespace kovrel
