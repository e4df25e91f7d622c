/*
 * Checks that the code set after the dot in a locale name picks the code page, with 932 as the
 * fallback.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "app/code_page_startup.h"

namespace kovrel {
namespace {

TEST(CodePageFromLocale, NamesDoubleByteCodeSetsElse932) {
  struct Case {
    const char* locale;
    std::uint32_t codePage;
  };
  // Spellings vary in case and hyphens, and a modifier after @ is ignored: "zh_CN.@GBK" has an
  // empty code set, so its GBK must not give 936.
  const Case cases[] = {
      {"ja_JP.SJIS", 932},
      {"ja_JP.shift_jis", 932},
      {"ja_JP.Windows-31J", 932},
      {"ja_JP.ms-kanji@x", 932},
      {"zh_CN.GBK", 936},
      {"zh_CN.gb2312", 936},
      {"zh_CN.EUC-CN", 936},
      {"ko_KR.euc-kr", 949},
      {"ko_KR.UHC", 949},
      {"zh_TW.Big5", 950},
      {"zh_HK.BIG5-HKSCS", 950},
      {"ko_KR.JOHAB", 1361},
      {"zh_CN.GBK@modifier", 936},
      {"en_US.UTF-8", 932},
      {"de_DE.ISO-8859-1", 932},
      {"C", 932},
      {"POSIX", 932},
      {"", 932},
      {"zh_CN.@GBK", 932},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageFromLocale(c.locale), c.codePage) << c.locale;
  }
}

}  // namespace
}  // namespace kovrel
