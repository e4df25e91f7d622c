#include "kernel_test.h"

namespace kovrel::test {

std::string PinnedTestName(const testing::TestParamInfo<std::string>& info) {
  return info.param;
}

}  // namespace kovrel::test
