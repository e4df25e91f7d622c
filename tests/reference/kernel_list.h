// The fused pass's kernels and the base64 run's forms as the tests and fuzz
// targets see them: every one this build has (BuiltFastLinesKernels,
// BuiltBase64RunDecoders), each with why it is left unrun here, if it is.
// KOVREL_TEST_HIDE_KERNELS (names, separated by commas or blanks) leaves
// the kernels and forms of those names unrun as if the CPU lacked them (a
// CPU without AVX-512 VBMI2 has neither avx512 one), to show what such a
// machine would run and skip; it is read here alone, never by the program,
// whose choice it does not touch.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "convert/base64_run.h"
#include "convert/fast_lines.h"
#include "convert/fast_lines_kernels.h"

namespace kovrel::reference {

// The two lists, each as a job whose forms the tests compare: its entry
// (a name and a function), what one is called, the build's list of them,
// how one is pinned and whether one is the active one.
struct FusedPassKernels {
  using Info = FastLinesKernelInfo;
  static constexpr char kKind[] = "kernel";
  static std::span<const BuiltFastLinesKernel> Built() {
    return BuiltFastLinesKernels();
  }
  static bool Pin(const char* name) {
    return PinFastLinesKernelForTesting(name);
  }
  static bool IsActive(const Info& info) {
    return info.kernel == ActiveFastLinesKernel();
  }
};

struct Base64RunForms {
  using Info = Base64RunDecoderInfo;
  static constexpr char kKind[] = "base64 form";
  static std::span<const BuiltBase64RunDecoder> Built() {
    return BuiltBase64RunDecoders();
  }
  static bool Pin(const char* name) {
    return PinBase64RunDecoderForTesting(name);
  }
  static bool IsActive(const Info& info) {
    return info.decoder == ActiveBase64RunDecoder();
  }
};

// Why the `kind` `name` of the build, which needs `needs`, is left unrun
// here ("the avx2 kernel needs AVX2, which this CPU lacks"); empty when it
// runs.
std::string WhyUnrun(const char* kind, const char* name, const char* needs,
                     bool runsHere);

// The same for the job's form `name`, and a reason too when this build has
// no such form.
template <typename Job>
std::string WhyUnrun(const std::string& name) {
  for (const auto& form : Job::Built()) {
    if (name == form.info.name) {
      return WhyUnrun(Job::kKind, form.info.name, form.needs, form.runsHere);
    }
  }
  return "this build has no " + name + " " + Job::kKind;
}

// The names of the job's forms in this build, plain first, whatever this
// CPU runs: test parameters, the same on every machine a build's tests are
// listed and run on.
template <typename Job>
std::vector<std::string> BuiltNames() {
  std::vector<std::string> names;
  for (const auto& form : Job::Built()) {
    names.push_back(form.info.name);
  }
  return names;
}

// Those that run here: the ones to compare.
template <typename Job>
const std::vector<typename Job::Info>& ToCompare() {
  static const std::vector<typename Job::Info> forms = [] {
    std::vector<typename Job::Info> list;
    for (const auto& form : Job::Built()) {
      if (WhyUnrun<Job>(form.info.name).empty()) {
        list.push_back(form.info);
      }
    }
    return list;
  }();
  return forms;
}

inline const std::vector<FastLinesKernelInfo>& KernelsToCompare() {
  return ToCompare<FusedPassKernels>();
}
inline const std::vector<Base64RunDecoderInfo>& Base64FormsToCompare() {
  return ToCompare<Base64RunForms>();
}

// The AVX2 walk of the other block width (RunnableAvx2OtherWidthKernel),
// which no list holds: the one to compare where it runs here and neither
// it nor the avx2 kernel, whose CPU needs it shares, is hidden; else null,
// with why in `why`.
inline const FastLinesKernelInfo* OtherAvx2WidthToCompare(
    std::string* why = nullptr) {
  std::string reason = WhyUnrun<FusedPassKernels>("avx2");
  const FastLinesKernelInfo* const other = RunnableAvx2OtherWidthKernel();
  if (reason.empty() && other == nullptr) {
    reason = "this build offers no AVX2 walk of the other block width";
  }
  if (reason.empty()) {
    for (const auto& form : FusedPassKernels::Built()) {
      if (std::string(form.info.name) == "avx2") {
        reason =
            WhyUnrun(FusedPassKernels::kKind, other->name, form.needs, true);
      }
    }
  }
  if (why != nullptr) {
    *why = reason;
  }
  return reason.empty() ? other : nullptr;
}

// Prints, once per process and only when there is one, each form of the
// job left unrun and why on standard error, after `who`.
template <typename Job>
void ReportUnrunOnce(const char* who) {
  static bool reported = false;
  if (reported) {
    return;
  }
  reported = true;
  for (const auto& form : Job::Built()) {
    const std::string why = WhyUnrun<Job>(form.info.name);
    if (!why.empty()) {
      std::fprintf(stderr, "%s: leaves the %s %s unrun: %s\n", who,
                   form.info.name, Job::kKind, why.c_str());
    }
  }
}

}  // namespace kovrel::reference
