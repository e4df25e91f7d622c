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
#endif

}  // namespace kovrel
