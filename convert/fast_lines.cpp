// The choice of the fused pass's kernel: the widest one this CPU can run,
// made once.
#include <array>
#include <cstddef>
#include <cstring>
#include <span>

#include "convert/fast_lines.h"
#include "convert/fast_lines_kernels.h"
#include "simd/simd.h"

namespace kovrel {
namespace {

struct KernelList {
  std::array<FastLinesKernelInfo, 4> kernels;
  std::size_t count = 0;

  void Add(const FastLinesKernelInfo* info, bool runsHere) {
    if (info != nullptr && runsHere) {
      kernels[count++] = *info;
    }
  }
};

// Narrowest first, so the last is the one to use.
const KernelList& Kernels() {
  static const KernelList list = [] {
    KernelList l;
    static constexpr FastLinesKernelInfo kPlain{"plain", &ConvertPlainLines};
    l.Add(&kPlain, true);
    // Each machine's kernels are built only for it.
#if defined(KOVREL_SIMD_X86)
    l.Add(Sse2FastLinesKernel(), true);  // compiled only where SSE2 is given
    l.Add(Avx2FastLinesKernel(), simd::CpuHasAvx2());
    l.Add(Avx512FastLinesKernel(), simd::CpuHasAvx512Vbmi2());
#endif
#if defined(KOVREL_SIMD_NEON)
    l.Add(NeonFastLinesKernel(), true);  // every 64-bit ARM CPU has NEON
#endif
    return l;
  }();
  return list;
}

FastLinesKernel active = nullptr;

}  // namespace

std::span<const FastLinesKernelInfo> AvailableFastLinesKernels() {
  const KernelList& list = Kernels();
  return {list.kernels.data(), list.count};
}

void SelectFastLinesKernel() {
  active = AvailableFastLinesKernels().back().kernel;
}

FastLinesKernel ActiveFastLinesKernel() {
  if (active == nullptr) {
    SelectFastLinesKernel();
  }
  return active;
}

bool PinFastLinesKernelForTesting(const char* name) {
  for (const FastLinesKernelInfo& info : AvailableFastLinesKernels()) {
    if (std::strcmp(info.name, name) == 0) {
      active = info.kernel;
      return true;
    }
  }
  return false;
}

}  // namespace kovrel
