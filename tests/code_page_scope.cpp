/*
 * Swaps the global code page for the lifetime of a scope.
 */
#include "code_page_scope.h"

#include "codepage/active_code_page.h"

namespace kovrel::test {

CodePageScope::CodePageScope(std::uint32_t codePage) : saved_(ActiveCodePage) {
  ActiveCodePage = codePage;
}

CodePageScope::CodePageScope(std::uint32_t codePage,
                             const unsigned char* ranges, std::size_t count)
    : CodePageScope(codePage) {
  SetLeadByteRanges(ranges, count);
  setRanges_ = true;
}

CodePageScope::~CodePageScope() {
  ActiveCodePage = saved_;
  // A scope that gave no ranges leaves those of an enclosing scope in place.
  if (setRanges_) {
    SetLeadByteRanges(nullptr, 0);
  }
}

}  // namespace kovrel::test
