// Every JIS X 0208 code that the system's iconv converts must come out of
// ConvertJisLine as the same Shift_JIS bytes.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "code_page_scope.h"
#include "convert/line_decoder.h"
#include "iconv_oracle.h"

namespace kovrel {
namespace {

TEST(JisAgainstIconv, EveryMappedCodeConvertsAlike) {
  const test::CodePageScope scope(932);
  int compared = 0;
  for (int h = 0x21; h <= 0x7E; ++h) {
    for (int l = 0x21; l <= 0x7E; ++l) {
      const std::string jis = std::string("\x1b$B") + static_cast<char>(h) +
                              static_cast<char>(l) + "\x1b(B";
      std::string expected;
      if (!test::Iconv("ISO-2022-JP", "SHIFT_JIS", jis, expected)) {
        continue;
      }
      char out[16];
      std::int32_t mode = 0;
      ConvertJisLine(jis.c_str(), out, mode);
      EXPECT_EQ(std::string(out), expected) << std::hex << "JIS " << h << " " << l;
      ++compared;
    }
  }
  // JIS X 0208 assigns 6879 codes; iconv must have known most of them for
  // the comparison to mean anything.
  EXPECT_GT(compared, 6000);
}

}  // namespace
}  // namespace kovrel
