// Sets ActiveCodePage for a test and puts the previous one back after it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kovrel::test {

// A double-byte code page outside the fixed ones, with the ranges the system
// would report for it (EUC-JP style: 0x8E and 0xA1-0xFE).
inline constexpr std::uint32_t kOtherCodePage = 20932;
inline constexpr unsigned char kOtherRanges[12] = {0x8E, 0x8E, 0xA1,
                                                   0xFE, 0,    0};

class CodePageScope {
 public:
  explicit CodePageScope(std::uint32_t codePage);
  // Also gives the lead-byte ranges the system would report (see
  // SetLeadByteRanges), which are taken back at the end: for a code page
  // outside the fixed ones.
  CodePageScope(std::uint32_t codePage, const unsigned char* ranges,
                std::size_t count);
  ~CodePageScope();
  CodePageScope(const CodePageScope&) = delete;
  CodePageScope& operator=(const CodePageScope&) = delete;

 private:
  std::uint32_t saved_;
  bool setRanges_ = false;
};

}  // namespace kovrel::test
