#include "bench/fused_pass.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kovrel::bench {

PassInput::PassInput(const std::string& text)
    : bytes_(text.size() + kFastLinesReadSlack), size_(text.size()) {
  // The vector zero-fills the slack past the text; size_ leaves it out.
  std::memcpy(bytes_.data(), text.data(), text.size());
}

std::size_t RunFusedPass(FastLinesKernel kernel, const PassInput& in) {
  // The output buffer of the program, kept across passes.
  static std::vector<unsigned char> out(256 << 10);
  const unsigned char* bytes = in.data();
  const std::size_t size = in.size();
  std::int32_t kanjiMode = 0;
  std::size_t position = 0;
  std::size_t used = 0;
  std::size_t taken = 0;
  while (position < size) {
    if (out.size() - used < 8192) {
      used = 0;
    }
    const FastLinesResult r =
        kernel(bytes + position, size - position, out.data() + used,
               out.size() - used, kanjiMode);
    position += r.consumed;
    used += r.written;
    taken += r.consumed;
    // Stopped by a line, not for room: the line loop takes it.
    if (out.size() - used >= kFastLinesMaxLine + 2 + kFastLinesWriteSlack) {
      // With no LF left the rest is skipped; once the kernel has taken everything, the search
      // covers zero bytes and position stays at size.
      const void* lf = std::memchr(bytes + position, '\n', size - position);
      position = lf != nullptr
                     ? static_cast<std::size_t>(
                           static_cast<const unsigned char*>(lf) - bytes) +
                           1
                     : size;
    }
  }
  return taken;
}

std::vector<FastLinesKernelInfo> KernelsToTime(const char* who) {
  std::vector<FastLinesKernelInfo> kernels;
  for (const BuiltFastLinesKernel& built : BuiltFastLinesKernels()) {
    if (built.runsHere) {
      kernels.push_back(built.info);
    } else {
      std::fprintf(stderr, "%s: the %s kernel needs %s, which this CPU lacks\n",
                   who, built.info.name, built.needs);
    }
  }
  return kernels;
}

}  // namespace kovrel::bench
