// On Windows the code page is the system's ANSI code page.
#include <windows.h>

#include "app/code_page_startup.h"
#include "codepage/active_code_page.h"

namespace kovrel {

void FixActiveCodePageFor(std::uint32_t ansiCodePage) {
  SetLeadByteRanges(nullptr, 0);
  if (HasFixedLeadBytes(ansiCodePage)) {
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
