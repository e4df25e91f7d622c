// The fused pass as the line loop drives it, for the benchmarks: from each
// line on, a kernel takes what it can; a line it declines is stepped over
// (the line loop's work, not counted beyond finding the line's end).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "convert/fast_lines.h"

namespace kovrel::bench {

// A corpus copied with the read slack a kernel may look into.
class PassInput {
 public:
  explicit PassInput(const std::string& text);
  const unsigned char* data() const { return bytes_.data(); }
  std::size_t size() const { return size_; }

 private:
  std::vector<unsigned char> bytes_;
  std::size_t size_;
};

// One pass over all of `in` with `kernel` under code page 932, into a
// 256 KiB buffer emptied when full as a write would empty it. Returns the
// bytes the kernel took.
std::size_t RunFusedPass(FastLinesKernel kernel, const PassInput& in);

// The kernels of the build that this CPU runs, plain first; each that it
// cannot run is named on standard error after `who`, with what it needs.
std::vector<FastLinesKernelInfo> KernelsToTime(const char* who);

}  // namespace kovrel::bench
