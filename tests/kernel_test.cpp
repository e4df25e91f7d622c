/*
 * Pins the kernel named by the parameter before each test body; the skip returns first, so an
 * unrunnable kernel is never pinned.
 */
#include "kernel_test.h"

namespace kovrel::test {

void KernelTest::SetUp() {
  const std::string why = reference::WhyUnrun(GetParam());
  if (!why.empty()) {
    GTEST_SKIP() << why;
  }
  pinned_ = std::make_unique<reference::KernelScope>(GetParam().c_str());
  ASSERT_TRUE(pinned_->pinned()) << GetParam();
}

std::string KernelTestName(const testing::TestParamInfo<std::string>& info) {
  return info.param;
}

}  // namespace kovrel::test
