// The system's iconv(3), used as the reference converter.
#pragma once

#include <string>
#include <vector>

namespace kovrel::test {

// Converts `in` from one encoding to another; false when iconv cannot.
bool Iconv(const char* from, const char* to, const std::string& in,
           std::string& out);

// Converts each of `in` on its own, all in one run of iconv (a cross build
// starts a program for it, which thousands of calls of Iconv would each
// start). Each input is one character with its shifts, holds no LF and
// ends in the initial state of `from`; `to` writes LF as one byte 0x0A.
// An input iconv cannot convert comes back empty; false when the run
// itself fails.
bool IconvEach(const char* from, const char* to,
               const std::vector<std::string>& in,
               std::vector<std::string>& out);

}  // namespace kovrel::test
