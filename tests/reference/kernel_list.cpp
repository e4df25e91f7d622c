/*
 * Lists the kernels in this build and works out which of them can run here. KernelsOfThisBuild
 * makes the list on its first call, and the other functions read it from there. An empty unrun
 * marks a kernel that runs; otherwise it holds the reason. The environment variable is read during
 * that first call, so setting it later has no effect.
 */
#include "reference/kernel_list.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kovrel::reference {
namespace {

constexpr char kHideVariable[] = "KOVREL_TEST_HIDE_KERNELS";

// Compares whole names, split at commas, blanks and tabs: "a, b" gives "a", an empty piece and
// "b".
bool Hidden(std::string_view name) {
  const char* value = std::getenv(kHideVariable);
  if (value == nullptr) {
    return false;
  }
  std::string_view list = value;
  while (!list.empty()) {
    const std::size_t end = list.find_first_of(", \t");
    if (list.substr(0, end) == name) {
      return true;
    }
    // The last name has no separator after it; npos + 1 would wrap to 0, remove nothing and loop
    // forever.
    if (end == std::string_view::npos) {
      break;
    }
    list.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

const std::vector<KernelUnderTest>& KernelsOfThisBuild() {
  static const std::vector<KernelUnderTest> kernels = [] {
    std::vector<KernelUnderTest> list;
    for (const BuiltFastLinesKernel& built : BuiltFastLinesKernels()) {
      const std::string name = built.info.name;
      std::string unrun;
      // The CPU is asked first, so a kernel both unsupported and hidden is reported as
      // unsupported.
      if (!built.runsHere) {
        unrun = "the " + name + " kernel needs " + built.needs +
                ", which this CPU lacks";
      } else if (Hidden(name)) {
        unrun = "the " + name + " kernel is hidden by " + kHideVariable;
        if (*built.needs != '\0') {
          unrun += std::string(", as on a CPU without ") + built.needs;
        }
      }
      list.push_back({built.info, unrun});
    }
    return list;
  }();
  return kernels;
}

std::vector<std::string> BuiltKernelNames() {
  std::vector<std::string> names;
  for (const KernelUnderTest& kernel : KernelsOfThisBuild()) {
    names.push_back(kernel.info.name);
  }
  return names;
}

const std::vector<FastLinesKernelInfo>& KernelsToCompare() {
  static const std::vector<FastLinesKernelInfo> kernels = [] {
    std::vector<FastLinesKernelInfo> list;
    for (const KernelUnderTest& kernel : KernelsOfThisBuild()) {
      if (kernel.unrun.empty()) {
        list.push_back(kernel.info);
      }
    }
    return list;
  }();
  return kernels;
}

// An empty result means the kernel runs; a name not in the build gets a reason too.
std::string WhyUnrun(const std::string& name) {
  for (const KernelUnderTest& kernel : KernelsOfThisBuild()) {
    if (name == kernel.info.name) {
      return kernel.unrun;
    }
  }
  return "this build has no " + name + " kernel";
}

void ReportUnrunKernelsOnce(const char* who) {
  static bool reported = false;
  if (reported) {
    return;
  }
  // The flag is shared by all callers, so a later call prints nothing even with another name in
  // who.
  reported = true;
  for (const KernelUnderTest& kernel : KernelsOfThisBuild()) {
    if (!kernel.unrun.empty()) {
      std::fprintf(stderr, "%s: leaves the %s kernel unrun: %s\n", who,
                   kernel.info.name, kernel.unrun.c_str());
    }
  }
}

}  // namespace kovrel::reference
