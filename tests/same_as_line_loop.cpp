#include "same_as_line_loop.h"

#include <gtest/gtest.h>

#include "app/convert_file.h"
#include "byte_diff.h"
#include "reference/kernel_list.h"
#include "reference/kernel_scope.h"
#include "test_files.h"

namespace kovrel::test {

Converted Convert(const std::string& path, reference::FileDriver driver) {
  Converted result = reference::ConvertFileToString(path, driver);
  EXPECT_EQ(result.fault, "") << path;
  return result;
}

void ExpectSameAsLineLoop(const std::string& name, const std::string& bytes) {
  ScratchDir dir;
  const std::string path = dir.Write("in.txt", bytes);
  const Converted wanted = Convert(path, ConvertFileByLines);
  for (const Base64RunDecoderInfo& form : reference::Base64FormsToCompare()) {
    const reference::Base64FormScope formPinned(form.name);
    ASSERT_TRUE(formPinned.pinned()) << form.name;
    for (const FastLinesKernelInfo& kernel : reference::KernelsToCompare()) {
      const reference::KernelScope kernelPinned(kernel.name);
      ASSERT_TRUE(kernelPinned.pinned()) << kernel.name;
      const Converted got = Convert(path, ConvertFile);
      const std::string where = name + " with the " + kernel.name +
                                " kernel and the " + form.name + " base64 form";
      EXPECT_TRUE(SameBytes(got.out, wanted.out)) << where;
      EXPECT_EQ(got.state.kanjiMode, wanted.state.kanjiMode) << where;
      EXPECT_EQ(got.state.subjectMode, wanted.state.subjectMode) << where;
      EXPECT_EQ(got.state.position, wanted.state.position) << where;
    }
  }
}

}  // namespace kovrel::test
