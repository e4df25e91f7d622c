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
// (32 bytes in a 64-bit build, 64 in a 32-bit one), for the tests, the
// fuzz target and the timing program to compare; never chosen. Unlike the
// others it asks the CPU itself: nullptr also where the CPU lacks what the
// AVX2 kernel needs.
const FastLinesKernelInfo* Avx2OtherWidthFastLinesKernel();
const FastLinesKernelInfo* Avx512FastLinesKernel();
const FastLinesKernelInfo* NeonFastLinesKernel();

}  // namespace kovrel
