// The fused fast path: whole lines converted straight from the memory image
// into the output buffer, for as long as each line is one whose result is
// simple to get exactly right; every other line is left to the line loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "convert/built_forms.h"
#include "convert/line_decoder.h"
#include "convert/line_rules.h"
#include "text/line_end.h"

namespace kovrel {

// How far a pass got: input bytes consumed (whole lines, each with its line
// end) and output bytes written.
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
// Lines of this many bytes or more (without the line end) are declined.
inline constexpr std::size_t kFastLinesMaxLine = 4000;
// A line taken must be one that the line loop reads whole: ReadLine hands
// it at most kLineCapacity - 1 bytes at a time, and a line of exactly that
// many is followed by an empty piece for its line end.
static_assert(kFastLinesMaxLine - 1 < kLineCapacity - 1);

// The set that ESC, `kind`, `final` switches to when a kernel takes that
// escape, else kNoSwitchingEscape.
static constexpr std::int32_t SetOfTakenEscape(unsigned char kind,
                                               unsigned char final) {
  const std::int32_t set = SetOfEscape(kind, final);
  return set == kOneByteSet || set == kTwoByteSet ? set : kNoSwitchingEscape;
}

// The kernels read the two bytes after an ESC before they know where its
// line ends: that is safe only while no switching escape holds a line end.
static constexpr bool SwitchingEscapesHoldNoLineEnd() {
  for (const SwitchingEscape& escape : kSwitchingEscapes) {
    if (IsLineEnd(escape.kind) || IsLineEnd(escape.final)) {
      return false;
    }
  }
  return true;
}
static_assert(SwitchingEscapesHoldNoLineEnd());

// What a kernel may take. The caller (the line loop's driver) hands a kernel
// only what the line loop would do with the line functions alone:
//  - code page 932, no Subject header being joined, `in` at a line start;
//  - never the last byte of the file, so that the file's last line, and
//    with it the empty line after its final line break, which the line
//    loop does not write, stays with the line loop.
// A kernel then takes whole lines from the start of `in`, each ended as
// ReadLine ends it (LF, CR LF, a lone CR or NUL; text/line_end.h) within
// `in`, for as long as each of them
//  - is shorter than kFastLinesMaxLine and fits the output (see above);
//  - holds no "=?" (where an encoded word may start);
//  - does not start with kSubjectHeader (the line loop joins its folds);
//  - holds no ESC but the switching escapes of kSwitchingEscapes that
//    select kOneByteSet or kTwoByteSet (SetOfTakenEscape);
//  - in the two-byte set, holds only whole pairs of bytes in 0x21..0x7E.
// Each line taken is written as ConvertJisLine writes it, then CR LF;
// `kanjiMode` is left as the last line taken leaves it (a value other than
// the two sets counts as the one-byte set and is kept where no escape
// changes it, as ConvertJisLine keeps it).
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

struct FastLinesKernelInfo {
  const char* name;
  FastLinesKernel kernel;
};
// Every kernel of this build, plain first, with what a CPU needs for it
// and whether this one runs it: what the choice reads, and the tests and
// benchmarks, which also name the kernels a machine leaves unrun.
using BuiltFastLinesKernel = BuiltForm<FastLinesKernelInfo>;
std::span<const BuiltFastLinesKernel> BuiltFastLinesKernels();
// For tests and benchmarks: makes `name` the active kernel; false where
// this build lacks it or this CPU cannot run it.
bool PinFastLinesKernelForTesting(const char* name);

}  // namespace kovrel
