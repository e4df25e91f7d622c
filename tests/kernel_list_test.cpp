// The reasons the tests give for a kernel or base64 form they leave unrun,
// as the run's list of skips shows them, with KOVREL_TEST_HIDE_KERNELS set
// and not.
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "reference/kernel_list.h"

namespace kovrel::reference {
namespace {

constexpr char kHide[] = "KOVREL_TEST_HIDE_KERNELS";

void SetHidden(const char* value) {
#if defined(_WIN32)
  // An empty value removes the variable.
  _putenv((std::string(kHide) + "=" + (value == nullptr ? "" : value)).c_str());
#else
  if (value == nullptr) {
    unsetenv(kHide);
  } else {
    setenv(kHide, value, 1);
  }
#endif
}

// Sets the variable for a scope, then puts back what the run was given.
class HiddenScope {
 public:
  explicit HiddenScope(const char* value) {
    if (const char* old = std::getenv(kHide); old != nullptr) {
      saved_ = old;
    }
    SetHidden(value);
  }
  ~HiddenScope() { SetHidden(saved_ ? saved_->c_str() : nullptr); }
  HiddenScope(const HiddenScope&) = delete;
  HiddenScope& operator=(const HiddenScope&) = delete;

 private:
  std::optional<std::string> saved_;
};

TEST(KernelList, NamesWhyEachIsLeftUnrun) {
  struct Case {
    const char* hidden;
    const char* kind;
    const char* name;
    const char* needs;
    bool runsHere;
    const char* wanted;
  };
  const Case cases[] = {
      {nullptr, "kernel", "avx2", "AVX2", true, ""},
      {nullptr, "kernel", "avx512", "AVX-512 VBMI2", false,
       "the avx512 kernel needs AVX-512 VBMI2, which this CPU lacks"},
      {nullptr, "base64 form", "avx512", "AVX-512 VBMI2", false,
       "the avx512 base64 form needs AVX-512 VBMI2, which this CPU lacks"},
      {"avx2", "kernel", "avx2", "AVX2", true,
       "the avx2 kernel is hidden by KOVREL_TEST_HIDE_KERNELS, as on a CPU "
       "without AVX2"},
      // What the CPU lacks comes first.
      {"avx512", "kernel", "avx512", "AVX-512 VBMI2", false,
       "the avx512 kernel needs AVX-512 VBMI2, which this CPU lacks"},
      // A form that needs nothing is hidden without a CPU to name.
      {"sse2,plain", "base64 form", "plain", "", true,
       "the plain base64 form is hidden by KOVREL_TEST_HIDE_KERNELS"},
      // Names are whole, separated by commas or blanks.
      {"sse2 avx2", "kernel", "avx2", "AVX2", true,
       "the avx2 kernel is hidden by KOVREL_TEST_HIDE_KERNELS, as on a CPU "
       "without AVX2"},
      {"avx", "kernel", "avx2", "AVX2", true, ""},
      {"avx2x,xavx2", "kernel", "avx2", "AVX2", true, ""},
      {"", "kernel", "avx2", "AVX2", true, ""},
  };
  for (const Case& c : cases) {
    const HiddenScope hidden(c.hidden);
    EXPECT_EQ(WhyUnrun(c.kind, c.name, c.needs, c.runsHere), c.wanted)
        << (c.hidden ? c.hidden : "(unset)") << ": " << c.kind << " " << c.name;
  }
}

TEST(KernelList, NamesAFormThisBuildLacks) {
  EXPECT_EQ(WhyUnrun<FusedPassKernels>("avx1024"),
            "this build has no avx1024 kernel");
  EXPECT_EQ(WhyUnrun<Base64RunForms>("neon2"),
            "this build has no neon2 base64 form");
}

TEST(KernelList, HidesTheOtherAvx2WidthWithAvx2OrByItsName) {
  std::string why;
  const HiddenScope none(nullptr);
  const FastLinesKernelInfo* const other = OtherAvx2WidthToCompare(&why);
  if (other == nullptr) {
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(why, "");
  const std::string name = other->name;
  for (const std::string& hidden : {std::string("avx2"), name}) {
    const HiddenScope scope(hidden.c_str());
    EXPECT_EQ(OtherAvx2WidthToCompare(&why), nullptr) << hidden;
    EXPECT_EQ(why.find("the " + hidden + " kernel is hidden by " + kHide), 0u)
        << hidden << ": " << why;
  }
  const HiddenScope scope("avx512");
  EXPECT_EQ(OtherAvx2WidthToCompare(&why), other);
}

}  // namespace
}  // namespace kovrel::reference
