#include "iconv_oracle.h"

#if defined(KOVREL_HOST_ICONV)
#include "run_program.h"
#include "test_files.h"
#else
#include <iconv.h>
#endif

namespace kovrel::test {

#if defined(KOVREL_HOST_ICONV)

// A cross build's tests run emulated, without the target's iconv modules:
// the build machine's iconv program converts instead, its exit status
// telling whether it could.
bool Iconv(const char* from, const char* to, const std::string& in,
           std::string& out) {
  ScratchDir dir;
  const std::string input = dir.Write("in", in);
  const RunResult result =
      RunProgram(KOVREL_HOST_ICONV, {"-f", from, "-t", to, input});
  if (result.status != 0) {
    return false;
  }
  out = result.out;
  return true;
}

#else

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

#endif

}  // namespace kovrel::test
