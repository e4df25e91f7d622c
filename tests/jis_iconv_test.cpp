// Every JIS X 0208 code that the system's iconv converts must come out of
// ConvertJisLine as the same Shift_JIS bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "code_page_scope.h"
#include "convert/line_decoder.h"
#include "iconv_oracle.h"

namespace kovrel {
namespace {

TEST(JisAgainstIconv, EveryMappedCodeConvertsAlike) {
  const test::CodePageScope scope(932);
  std::vector<std::string> jis;
  for (int h = 0x21; h <= 0x7E; ++h) {
    for (int l = 0x21; l <= 0x7E; ++l) {
      jis.push_back(std::string("\x1b$B") + static_cast<char>(h) +
                    static_cast<char>(l) + "\x1b(B");
    }
  }
  // All codes in one conversion: under emulation each run of iconv is a
  // process.
  std::vector<std::string> expected;
  ASSERT_TRUE(test::IconvEach("ISO-2022-JP", "SHIFT_JIS", jis, expected));
  int compared = 0;
  for (std::size_t i = 0; i < jis.size(); ++i) {
    if (expected[i].empty()) {
      continue;
    }
    char out[16];
    std::int32_t mode = 0;
    ConvertJisLine(jis[i].c_str(), out, mode);
    EXPECT_EQ(std::string(out), expected[i])
        << std::hex << "JIS " << static_cast<int>(jis[i][3] & 0xFF) << " "
        << static_cast<int>(jis[i][4] & 0xFF);
    ++compared;
  }
  // JIS X 0208 assigns 6879 codes; iconv must have known most of them for
  // the comparison to mean anything.
  EXPECT_GT(compared, 6000);
}

}  // namespace
}  // namespace kovrel
