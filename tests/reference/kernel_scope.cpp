/*
 * Finds the active kernel's name by comparing function pointers, before another is pinned, because
 * the destructor can only put it back by name.
 */
#include "reference/kernel_scope.h"

#include "convert/fast_lines.h"

namespace kovrel::reference {

KernelScope::KernelScope(const char* name) {
  const FastLinesKernel active = ActiveFastLinesKernel();
  for (const FastLinesKernelInfo& info : AvailableFastLinesKernels()) {
    if (info.kernel == active) {
      saved_ = info.name;
    }
  }
  pinned_ = PinFastLinesKernelForTesting(name);
}

KernelScope::~KernelScope() {
  // Still null when the active kernel matched no available entry; the pin is then left as it is.
  if (saved_ != nullptr) {
    PinFastLinesKernelForTesting(saved_);
  }
}

}  // namespace kovrel::reference
