#include "convert/fast_lines_kernels.h"

namespace kovrel {

const FastLinesKernelInfo* Sse2FastLinesKernel() { return nullptr; }

}  // namespace kovrel
