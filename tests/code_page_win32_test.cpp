// The start-up choice on Windows, asked of the system's own code page tables.
#include <cstdint>

#include <gtest/gtest.h>

#include "app/code_page_startup.h"
#include "codepage/active_code_page.h"

namespace kovrel {
namespace {

class CodePageTest : public ::testing::Test {
 protected:
  ~CodePageTest() override { FixActiveCodePage(); }
};

TEST_F(CodePageTest, DoubleByteGiveTheirNumberOthersZero) {
  struct Case {
    std::uint32_t ansiCodePage;
    std::uint32_t codePage;
  };
  const Case cases[] = {
      {932, 932},
      {936, 936},
      {949, 949},
      {950, 950},
      {1361, 1361},
      {20932, 20932},  // EUC-JP: not in the list, but
                       // double-byte
      {65001, 65001},  // UTF-8: characters of up to four bytes
      {1252, 0},
      {437, 0},
      {12345, 0},  // unknown to the system
  };
  for (const Case& c : cases) {
    FixActiveCodePageFor(c.ansiCodePage);
    EXPECT_EQ(ActiveCodePage, c.codePage) << c.ansiCodePage;
  }
}

TEST_F(CodePageTest, OtherDoubleByteTakesTheSystemsLeadBytes) {
  FixActiveCodePageFor(20932);  // EUC-JP: 0x8E, 0x8F and 0xA1-0xFE lead
  EXPECT_TRUE(IsLeadByte(0x8E));
  EXPECT_TRUE(IsLeadByte(0xA1));
  EXPECT_TRUE(IsLeadByte(0xFE));
  EXPECT_FALSE(IsLeadByte(0x81));  // a lead byte under 932 only
  EXPECT_FALSE(IsLeadByte(0x5C));
  // UTF-8 reports no lead-byte ranges: every byte stands alone.
  FixActiveCodePageFor(65001);
  EXPECT_FALSE(IsLeadByte(0xE3));
}

}  // namespace
}  // namespace kovrel
