// POSIX has no ANSI code page: the locale's code set stands in for it.
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/code_page_startup.h"
#include "codepage/active_code_page.h"

namespace kovrel {
namespace {

struct CodeSetName {
  const char* name;  // upper case, without "-" and "_"
  std::uint32_t codePage;
};

// Names are compared whole and already folded, so an entry spelled "EUC-KR" would never match,
// while "EUCKR" takes "EUC-KR", "eucKR" and "EUC_KR" alike.
constexpr CodeSetName kDoubleByteCodeSets[] = {
    {"SJIS", 932},    {"SHIFTJIS", 932},  {"CP932", 932},  {"WINDOWS31J", 932},
    {"MSKANJI", 932}, {"GBK", 936},       {"GB2312", 936}, {"EUCCN", 936},
    {"CP936", 936},   {"EUCKR", 949},     {"UHC", 949},    {"CP949", 949},
    {"BIG5", 950},    {"BIG5HKSCS", 950}, {"CP950", 950},  {"JOHAB", 1361},
    {"CP1361", 1361},
};

constexpr std::uint32_t kDefaultCodePage = 932;

// The first variable that is set and not empty wins, in the order POSIX ranks them. The pointer
// may be the environment's own storage, so it is to be used before the environment changes.
const char* LocaleFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') {
      return value;
    }
  }
  return "";
}

}  // namespace

std::uint32_t CodePageFromLocale(const char* locale) {
  const char* dot = std::strchr(locale, '.');
  if (dot == nullptr) {
    return kDefaultCodePage;
  }
  std::string codeSet;
  // "ja_JP.Shift_JIS@x" gives "SHIFTJIS" and so 932: the copy stops at the modifier after "@".
  for (const char* p = dot + 1; *p != '\0' && *p != '@'; ++p) {
    if (*p == '-' || *p == '_') {
      continue;
    }
    codeSet +=
        (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 'a' + 'A') : *p;
  }
  for (const CodeSetName& entry : kDoubleByteCodeSets) {
    if (codeSet == entry.name) {
      return entry.codePage;
    }
  }
  // A code set outside the table ends here too: "ja_JP.UTF-8" folds to "UTF8" and gives 932.
  return kDefaultCodePage;
}

void FixActiveCodePage() {
  ActiveCodePage = CodePageFromLocale(LocaleFromEnvironment());
}

}  // namespace kovrel
