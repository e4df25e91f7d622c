#include "convert/fast_lines_kernels.h"

namespace kovrel {

const FastLinesKernelInfo* Avx512FastLinesKernel() { return nullptr; }

}  // namespace kovrel
