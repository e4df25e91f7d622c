// The choice of the fused pass's kernel: the widest one this CPU can run
// and this build runs fastest, made once.
#include <array>
#include <cstddef>
#include <cstring>
#include <span>

#include "convert/fast_lines.h"
#include "convert/fast_lines_kernels.h"
#include "simd/simd.h"

namespace kovrel {
namespace {

#if defined(__x86_64__) || defined(_M_X64)
constexpr bool kWordIs64Bits = true;
#else
constexpr bool kWordIs64Bits = false;
#endif

struct KernelList {
  std::array<FastLinesKernelInfo, 4> kernels;
  std::size_t count = 0;
  std::size_t chosen = 0;
  // Also those this CPU cannot run, for the tests to name.
  std::array<BuiltFastLinesKernel, 4> built;
  std::size_t builtCount = 0;

  // A kernel that is not `preferred` is offered (to tests and benchmarks)
  // but not chosen over the narrower ones before it. `needs` is what this
  // CPU lacks when `runsHere` is false.
  void Add(const FastLinesKernelInfo* info, const char* needs, bool runsHere,
           bool preferred = true) {
    if (info == nullptr) {
      return;
    }
    built[builtCount++] = {*info, needs, runsHere};
    if (runsHere) {
      if (preferred) {
        chosen = count;
      }
      kernels[count++] = *info;
    }
  }
};

// Narrowest first; the last preferred one is the one to use.
const KernelList& Kernels() {
  static const KernelList list = [] {
    KernelList l;
    static constexpr FastLinesKernelInfo kPlain{"plain", &ConvertPlainLines};
    l.Add(&kPlain, "", true);
    // Each machine's kernels are built only for it.
#if defined(KOVREL_SIMD_X86)
    // Compiled only where SSE2 is given for the whole build.
    l.Add(Sse2FastLinesKernel(), "SSE2", true);
    l.Add(Avx2FastLinesKernel(), "AVX2, POPCNT, BMI1 and PCLMUL",
          simd::CpuHasAvx2() && simd::CpuHasPopcntBmi1Pclmul());
    // With 32-bit words each 64-bit mask of the AVX-512 kernel is split in
    // two, and the AVX2 kernel converts faster.
    l.Add(Avx512FastLinesKernel(), "AVX-512 VBMI2", simd::CpuHasAvx512Vbmi2(),
          kWordIs64Bits);
#endif
#if defined(KOVREL_SIMD_NEON)
    // Every 64-bit ARM CPU has NEON.
    l.Add(NeonFastLinesKernel(), "NEON", true);
#endif
    return l;
  }();
  return list;
}

FastLinesKernel active = nullptr;

}  // namespace

const FastLinesKernelInfo* RunnableAvx2OtherWidthKernel() {
#if defined(KOVREL_SIMD_X86)
  if (simd::CpuHasAvx2() && simd::CpuHasPopcntBmi1Pclmul()) {
    return Avx2OtherWidthFastLinesKernel();
  }
#endif
  return nullptr;
}

std::span<const FastLinesKernelInfo> AvailableFastLinesKernels() {
  const KernelList& list = Kernels();
  return {list.kernels.data(), list.count};
}

std::span<const BuiltFastLinesKernel> BuiltFastLinesKernels() {
  const KernelList& list = Kernels();
  return {list.built.data(), list.builtCount};
}

void SelectFastLinesKernel() {
  const KernelList& list = Kernels();
  active = list.kernels[list.chosen].kernel;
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
