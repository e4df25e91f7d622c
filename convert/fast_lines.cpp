// The fused pass's kernels of this build, and the choice among them: the
// widest one this CPU can run and this build runs fastest, made once.
#include <cstddef>
#include <span>

#include "convert/built_forms.h"
#include "convert/fast_lines.h"
#include "convert/fast_lines_kernels.h"
#include "simd/simd.h"

namespace kovrel {
namespace {

const BuiltForms<FastLinesKernelInfo, 4>& Kernels() {
  static const BuiltForms<FastLinesKernelInfo, 4> list = [] {
    BuiltForms<FastLinesKernelInfo, 4> l;
    static constexpr FastLinesKernelInfo kPlain{"plain", &ConvertPlainLines};
    l.Add(&kPlain, "", true);
    // Each machine's kernels are built only for it.
#if defined(KOVREL_SIMD_X86)
    // Compiled only where SSE2 is given for the whole build.
    l.Add(Sse2FastLinesKernel(), "SSE2", true);
    l.Add(Avx2FastLinesKernel(), "AVX2, POPCNT, BMI1 and PCLMUL",
          simd::CpuHasAvx2() && simd::CpuHasPopcntBmi1Pclmul());
    l.Add(Avx512FastLinesKernel(), "AVX-512 VBMI2", simd::CpuHasAvx512Vbmi2(),
          simd::kWordIs64Bits);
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
  // It needs what the avx2 kernel of the list needs.
  if (Kernels().RunnableNamed("avx2") != nullptr) {
    return Avx2OtherWidthFastLinesKernel();
  }
#endif
  return nullptr;
}

std::span<const BuiltFastLinesKernel> BuiltFastLinesKernels() {
  return Kernels().All();
}

void SelectFastLinesKernel() { active = Kernels().Chosen().kernel; }

FastLinesKernel ActiveFastLinesKernel() {
  if (active == nullptr) {
    SelectFastLinesKernel();
  }
  return active;
}

bool PinFastLinesKernelForTesting(const char* name) {
  const FastLinesKernelInfo* info = Kernels().RunnableNamed(name);
  if (info != nullptr) {
    active = info->kernel;
  }
  return info != nullptr;
}

}  // namespace kovrel
