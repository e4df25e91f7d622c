#include "convert/fast_lines_kernels.h"

namespace kovrel {

const FastLinesKernelInfo* Avx2FastLinesKernel() { return nullptr; }

}  // namespace kovrel
