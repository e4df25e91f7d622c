/*
 * Compares byte strings and, on a mismatch, reports hex text from the first differing byte on.
 */
#include "byte_diff.h"

#include <cstdio>

namespace kovrel::test {

std::string Show(const std::string& bytes) {
  std::string shown;
  // Unsigned, because a negative char would widen to int: 0x80 would print as FFFFFF80, cut to
  // "FFF" by the buffer.
  for (const unsigned char c : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", c);
    shown += hex;
  }
  return shown;
}

::testing::AssertionResult SameBytes(const std::string& actual,
                                     const std::string& expected) {
  std::size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) {
    ++i;
  }
  // Both ends must be reached: "ab" against "abc" stops at 2, a mismatch by size alone.
  if (i == actual.size() && i == expected.size()) {
    return ::testing::AssertionSuccess();
  }
  constexpr std::size_t kShown = 16;
  return ::testing::AssertionFailure()
         << "sizes " << actual.size() << " and " << expected.size()
         << ", first difference at byte " << i << ": "
         << Show(actual.substr(i, kShown)) << "where "
         << Show(expected.substr(i, kShown)) << "was expected";
}

}  // namespace kovrel::test
