// On Windows the code page is the system's ANSI code page.
#include <windows.h>

#include "app/code_page_startup.h"
#include "codepage/active_code_page.h"

namespace kovrel {
namespace {

constexpr std::uint32_t kKnownDoubleByte[] = {932, 936, 949, 950, 1361};

}  // namespace

std::uint32_t CodePageFromAnsiCodePage(std::uint32_t ansiCodePage) {
  for (std::uint32_t known : kKnownDoubleByte) {
    if (ansiCodePage == known) {
      return ansiCodePage;
    }
  }
  CPINFO info;
  if (!GetCPInfo(ansiCodePage, &info) || info.MaxCharSize <= 1) {
    return 0;
  }
  return ansiCodePage;
}

void FixActiveCodePage() {
  ActiveCodePage = CodePageFromAnsiCodePage(GetACP());
}

}  // namespace kovrel
