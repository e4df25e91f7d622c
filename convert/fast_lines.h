// The fused fast path: whole lines converted straight from the memory image
// into the output buffer, for as long as each line is one whose result is
// simple to get exactly right; every other line is left to the line loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kovrel {

// How far a pass got: input bytes consumed (whole lines, each with its LF)
// and output bytes written.
struct FastLinesResult {
  std::size_t consumed;
  std::size_t written;
};

// A kernel may read this many bytes past `size` (the caller guarantees they
// are readable; their values never matter).
inline constexpr std::size_t kFastLinesReadSlack = 64;
// A line is taken only when written + its length + 2 + kFastLinesWriteSlack
// is at most `capacity`; a kernel never stores at or past out + capacity.
// Bytes between out + written and out + capacity may be overwritten.
inline constexpr std::size_t kFastLinesWriteSlack = 64;
// Lines of this many bytes or more (without the LF) are declined.
inline constexpr std::size_t kFastLinesMaxLine = 4000;

// A kernel takes whole lines from `in` (the rest of the memory image, at the
// start of a line, code page 932, no Subject being joined) while each holds
// no CR, NUL or "=?", does not start with "Subject: ", has only the four
// switching escapes, and in the two-byte set only whole pairs of bytes in
// 0x21..0x7E. It also declines an empty line whose LF is the last byte of
// `in`: the line loop writes nothing for the final empty line of a file.
using FastLinesKernel = FastLinesResult (*)(const unsigned char* in,
                                            std::size_t size,
                                            unsigned char* out,
                                            std::size_t capacity,
                                            std::int32_t& kanjiMode);

// The plain portable kernel: the reference of the vector ones.
FastLinesResult ConvertPlainLines(const unsigned char* in, std::size_t size,
                                  unsigned char* out, std::size_t capacity,
                                  std::int32_t& kanjiMode);

// The kernel chosen for this CPU (chosen once, on first use or by
// SelectFastLinesKernel at start-up).
FastLinesKernel ActiveFastLinesKernel();
void SelectFastLinesKernel();

// For tests and benchmarks: every kernel this CPU can run, plain first.
struct FastLinesKernelInfo {
  const char* name;
  FastLinesKernel kernel;
};
std::span<const FastLinesKernelInfo> AvailableFastLinesKernels();
// For tests: makes `name` the active kernel; false if not available here.
bool PinFastLinesKernelForTesting(const char* name);

}  // namespace kovrel
