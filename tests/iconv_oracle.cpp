#include "iconv_oracle.h"

#include <iconv.h>

namespace kovrel::test {

bool Iconv(const char* from, const char* to, const std::string& in,
           std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    return false;
  }
  std::string input = in;
  std::string output(in.size() * 4 + 16, '\0');
  char* inPtr = input.data();
  std::size_t inLeft = input.size();
  char* outPtr = output.data();
  std::size_t outLeft = output.size();
  const auto failed = static_cast<std::size_t>(-1);
  const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != failed &&
                  iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != failed;
  iconv_close(cd);
  if (ok) {
    out.assign(output.data(), static_cast<std::size_t>(outPtr - output.data()));
  }
  return ok;
}

}  // namespace kovrel::test
