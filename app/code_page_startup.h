// The start-up choice of ActiveCodePage.
#pragma once

#include <cstdint>

namespace kovrel {

// Sets ActiveCodePage from the system; called once, before anything reads it.
void FixActiveCodePage();

#if !defined(_WIN32)
// The code page for a locale name such as "ja_JP.SJIS": the double-byte code
// page its code set names, else 932, the one this program is made for.
std::uint32_t CodePageFromLocale(const char* locale);
#else
// Sets ActiveCodePage as for the ANSI code page `ansiCodePage`: its number
// when it has characters of more than one byte, else 0 (also when the
// system cannot describe it). A double-byte code page outside the known
// ones brings the lead-byte ranges the system reports for it.
void FixActiveCodePageFor(std::uint32_t ansiCodePage);
#endif

}  // namespace kovrel
