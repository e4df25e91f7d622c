// One test per kernel of the build, for the test programs that compare the
// fused pass's kernels: a fixture that pins the kernel named by the test's
// parameter under code page 932, or skips, saying why, where this machine
// cannot run it, so that the run's list of skips names each kernel a
// program compared nowhere.
//   class MyKernelTest : public test::KernelTest {};
//   TEST_P(MyKernelTest, Name) { ... }
//   KOVREL_KERNEL_TESTS(MyKernelTest);
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "code_page_scope.h"
#include "reference/kernel_list.h"
#include "reference/kernel_scope.h"

namespace kovrel::test {

class KernelTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override;

 private:
  CodePageScope codePage_{932};
  std::unique_ptr<reference::KernelScope> pinned_;
};

// The test's name after its kernel's.
std::string KernelTestName(const testing::TestParamInfo<std::string>& info);

}  // namespace kovrel::test

#define KOVREL_KERNEL_TESTS(suite)                                \
  INSTANTIATE_TEST_SUITE_P(                                       \
      Kernels, suite,                                             \
      testing::ValuesIn(::kovrel::reference::BuiltKernelNames()), \
      ::kovrel::test::KernelTestName)
