// The system's iconv(3), used as the reference converter.
#pragma once

#include <string>

namespace kovrel::test {

// Converts `in` from one encoding to another; false when iconv cannot.
bool Iconv(const char* from, const char* to, const std::string& in,
           std::string& out);

}  // namespace kovrel::test
