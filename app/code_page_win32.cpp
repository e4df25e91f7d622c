// On Windows the code page is the system's ANSI code page.
#include <windows.h>

#include "app/code_page_startup.h"
#include "codepage/active_code_page.h"

namespace kovrel {
namespace {

// Their lead bytes are known without asking the system.
constexpr std::uint32_t kKnownDoubleByte[] = {932, 936, 949, 950, 1361};

bool IsKnownDoubleByte(std::uint32_t codePage) {
  for (std::uint32_t known : kKnownDoubleByte) {
    if (codePage == known) {
      return true;
    }
  }
  return false;
}

}  // namespace

void FixActiveCodePageFor(std::uint32_t ansiCodePage) {
  SetLeadByteRanges(nullptr, 0);
  if (IsKnownDoubleByte(ansiCodePage)) {
    ActiveCodePage = ansiCodePage;
    return;
  }
  CPINFO info;
  if (!GetCPInfo(ansiCodePage, &info) || info.MaxCharSize <= 1) {
    ActiveCodePage = 0;
    return;
  }
  ActiveCodePage = ansiCodePage;
  SetLeadByteRanges(info.LeadByte, sizeof info.LeadByte);
}

void FixActiveCodePage() { FixActiveCodePageFor(GetACP()); }

}  // namespace kovrel
