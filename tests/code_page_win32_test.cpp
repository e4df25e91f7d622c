// The start-up choice on Windows, asked of the system's own code page tables.
#include <cstdint>

#include <gtest/gtest.h>

#include "app/code_page_startup.h"

namespace kovrel {
namespace {

TEST(CodePageFromAnsiCodePage, DoubleByteGiveTheirNumberOthersZero) {
  struct Case {
    std::uint32_t ansiCodePage;
    std::uint32_t codePage;
  };
  const Case cases[] = {
      {932, 932},     {936, 936},   {949, 949}, {950, 950},
      {1361, 1361},
      {20932, 20932},  // EUC-JP: not in the list, but double-byte
      {65001, 65001},  // UTF-8: characters of up to four bytes
      {1252, 0},      {437, 0},
      {12345, 0},     // unknown to the system
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageFromAnsiCodePage(c.ansiCodePage), c.codePage)
        << c.ansiCodePage;
  }
}

}  // namespace
}  // namespace kovrel
