// The kernels of the fused pass as the tests and fuzz targets see them:
// every one this build has, each with why it is left unrun here, if it is.
// KOVREL_TEST_HIDE_KERNELS (names, separated by commas or blanks) leaves
// kernels unrun as if the CPU lacked them, to show what such a machine
// would run and skip; it is read here alone, never by the program, whose
// choice of kernel it does not touch.
#pragma once

#include <string>
#include <vector>

#include "convert/fast_lines.h"

namespace kovrel::reference {

struct KernelUnderTest {
  FastLinesKernelInfo info;
  // Why it is left unrun here ("the avx2 kernel needs AVX2, which this CPU
  // lacks"); empty when it runs.
  std::string unrun;
};

// Every kernel of this build, plain first.
const std::vector<KernelUnderTest>& KernelsOfThisBuild();
// Their names, whatever this CPU runs: test parameters, the same on every
// machine a build's tests are listed and run on.
std::vector<std::string> BuiltKernelNames();

// The kernels to compare here: those of KernelsOfThisBuild that run.
const std::vector<FastLinesKernelInfo>& KernelsToCompare();

// Why the kernel `name` is left unrun here; empty when it runs, and a reason
// too when this build has no such kernel.
std::string WhyUnrun(const std::string& name);

// Prints, once per process and only when there is one, each kernel left
// unrun and why on standard error, after `who`.
void ReportUnrunKernelsOnce(const char* who);

}  // namespace kovrel::reference
