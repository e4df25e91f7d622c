// One test per kernel of the build, for the test programs that compare the
// fused pass's kernels, and one per base64 run form: a fixture that pins
// the one named by the test's parameter under code page 932, or skips,
// saying why, where this machine cannot run it, so that the run's list of
// skips names each kernel or form a program compared nowhere.
//   class MyKernelTest : public test::KernelTest {};
//   TEST_P(MyKernelTest, Name) { ... }
//   KOVREL_KERNEL_TESTS(MyKernelTest);
// and alike with test::Base64FormTest and KOVREL_BASE64_FORM_TESTS.
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "code_page_scope.h"
#include "reference/kernel_list.h"
#include "reference/kernel_scope.h"

namespace kovrel::test {

template <typename Job>
class PinnedTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    const std::string why = reference::WhyUnrun<Job>(GetParam());
    if (!why.empty()) {
      GTEST_SKIP() << why;
    }
    pinned_.emplace(GetParam().c_str());
    ASSERT_TRUE(pinned_->pinned()) << GetParam();
  }

 private:
  CodePageScope codePage_{932};
  std::optional<reference::PinScope<Job>> pinned_;
};

using KernelTest = PinnedTest<reference::FusedPassKernels>;
using Base64FormTest = PinnedTest<reference::Base64RunForms>;

// The test's name after its kernel's or form's.
inline std::string PinnedTestName(
    const testing::TestParamInfo<std::string>& info) {
  return info.param;
}

}  // namespace kovrel::test

#define KOVREL_PINNED_TESTS(prefix, suite, job)                  \
  INSTANTIATE_TEST_SUITE_P(                                      \
      prefix, suite,                                             \
      testing::ValuesIn(::kovrel::reference::BuiltNames<job>()), \
      ::kovrel::test::PinnedTestName)
#define KOVREL_KERNEL_TESTS(suite) \
  KOVREL_PINNED_TESTS(Kernels, suite, ::kovrel::reference::FusedPassKernels)
#define KOVREL_BASE64_FORM_TESTS(suite) \
  KOVREL_PINNED_TESTS(Base64Forms, suite, ::kovrel::reference::Base64RunForms)
