// The one place that knows which vector instructions kovrel may use: the
// compile-time tests for SSE2 (every x86-64 CPU, and the 32-bit Windows
// build, which is compiled for it) and for NEON (every 64-bit ARM CPU), and
// the run-time test for the wider x86 sets, whose code is compiled into
// files of their own and run only where the CPU and the system support
// them.
#pragma once

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || \
    defined(_M_IX86)
#define KOVREL_SIMD_X86 1
#endif

#if defined(__SSE2__) || defined(_M_X64) || \
    (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define KOVREL_SIMD_SSE2 1
#endif

// NEON (Advanced SIMD) is part of the 64-bit ARM architecture: the build's
// own flags give it.
#if (defined(__aarch64__) && defined(__ARM_NEON)) || defined(_M_ARM64)
#define KOVREL_SIMD_NEON 1
#endif

namespace kovrel::simd {

// Whether this build's general registers hold 64 bits: with 32, each
// 64-bit mask of the AVX-512 code is two registers, moved through memory
// in halves, and the AVX2 forms run faster.
#if defined(__x86_64__) || defined(_M_X64) || defined(__aarch64__) || \
    defined(_M_ARM64)
inline constexpr bool kWordIs64Bits = true;
#else
inline constexpr bool kWordIs64Bits = false;
#endif

// AVX2, with the system saving the 256-bit registers.
bool CpuHasAvx2();

// POPCNT, BMI1 (ANDN, TZCNT) and PCLMUL, which every CPU with AVX2 that
// kovrel knows of has and the AVX2 kernel's walk uses (without POPCNT a
// count is a slow library routine).
bool CpuHasPopcntBmi1Pclmul();

// AVX-512 F, BW and VBMI2 (byte compress and expand), with the system
// saving the 512-bit and mask registers; and BMI2 and PCLMUL, which every
// such CPU has and code for it may use.
bool CpuHasAvx512Vbmi2();

}  // namespace kovrel::simd
