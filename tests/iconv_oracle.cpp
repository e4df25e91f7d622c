#include "iconv_oracle.h"

#include <cstddef>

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

// The inputs as lines of one file. With -c iconv drops a character it
// cannot convert and goes on, so such a line comes out empty. Its exit
// status then differs between iconv versions and says nothing: a run that
// failed shows in the count of lines instead.
bool IconvEach(const char* from, const char* to,
               const std::vector<std::string>& in,
               std::vector<std::string>& out) {
  std::string lines;
  for (const std::string& one : in) {
    if (one.find('\n') != std::string::npos) {
      return false;
    }
    lines += one;
    lines += '\n';
  }
  ScratchDir dir;
  const std::string input = dir.Write("in", lines);
  const RunResult result =
      RunProgram(KOVREL_HOST_ICONV, {"-c", "-f", from, "-t", to, input});
  out.clear();
  std::size_t start = 0;
  for (std::size_t end = result.out.find('\n'); end != std::string::npos;
       end = result.out.find('\n', start)) {
    out.push_back(result.out.substr(start, end - start));
    start = end + 1;
  }
  return start == result.out.size() && out.size() == in.size();
}

#else

namespace {

// One whole conversion on `cd`, from its initial state.
bool ConvertWhole(iconv_t cd, const std::string& in, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string input = in;
  std::string output(in.size() * 4 + 16, '\0');
  char* inPtr = input.data();
  std::size_t inLeft = input.size();
  char* outPtr = output.data();
  std::size_t outLeft = output.size();
  const auto failed = static_cast<std::size_t>(-1);
  const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != failed &&
                  iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != failed;
  if (ok) {
    out.assign(output.data(), static_cast<std::size_t>(outPtr - output.data()));
  }
  return ok;
}

}  // namespace

bool Iconv(const char* from, const char* to, const std::string& in,
           std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    return false;
  }
  const bool ok = ConvertWhole(cd, in, out);
  iconv_close(cd);
  return ok;
}

bool IconvEach(const char* from, const char* to,
               const std::vector<std::string>& in,
               std::vector<std::string>& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    return false;
  }
  out.assign(in.size(), std::string());
  bool ok = true;
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Held to the same inputs as the program's form, which joins them.
    ok = ok && in[i].find('\n') == std::string::npos;
    if (!ConvertWhole(cd, in[i], out[i])) {
      out[i].clear();
    }
  }
  iconv_close(cd);
  return ok;
}

#endif

}  // namespace kovrel::test
