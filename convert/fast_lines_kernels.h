// The vector kernels, each compiled in a file of its own with the flags of
// its instruction set. Each returns nullptr where its file was built
// without them; whether the CPU can run it is for the caller to ask.
#pragma once

#include "convert/fast_lines.h"

namespace kovrel {

const FastLinesKernelInfo* Sse2FastLinesKernel();
const FastLinesKernelInfo* Avx2FastLinesKernel();
const FastLinesKernelInfo* Avx512FastLinesKernel();

}  // namespace kovrel
