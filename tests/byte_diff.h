// Comparisons of bytes whose failure messages show where they differ.
#pragma once

#include <string>

#include <gtest/gtest.h>

namespace kovrel::test {

// Each byte as two hex digits and a blank ("1B 24 42 "): compare two of
// these with EXPECT_EQ to see control bytes and zeros in a short mismatch.
std::string Show(const std::string& bytes);

// Whether `actual` equals `expected`; a mismatch names the two sizes, the
// first byte that differs and the few bytes from there on of each, instead
// of printing megabytes.
::testing::AssertionResult SameBytes(const std::string& actual,
                                     const std::string& expected);

}  // namespace kovrel::test
