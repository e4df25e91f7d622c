#include "simd/simd.h"

namespace kovrel::simd {

// The compiler's CPU test also checks (XGETBV) that the system saves the
// wider registers, which cpuid alone does not say.
#if defined(KOVREL_SIMD_X86) && (defined(__GNUC__) || defined(__clang__))

bool CpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

bool CpuHasPopcntBmi1Pclmul() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("pclmul");
}

bool CpuHasAvx512Vbmi2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") &&
         __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi2") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("pclmul");
}

#else

bool CpuHasAvx2() { return false; }
bool CpuHasPopcntBmi1Pclmul() { return false; }
bool CpuHasAvx512Vbmi2() { return false; }

#endif

}  // namespace kovrel::simd
