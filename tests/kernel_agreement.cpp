/*
 * Runs the kernels of the fused pass on one input and compares their outcomes in a chain. The
 * plain kernel goes first and decides how many bytes count; the line loop model then writes those
 * same lines, and each kernel to compare, pinned in turn, has to reach plain's outcome. Mismatches
 * are reported as gtest expectations, so the caller gets plain's outcome back even after one.
 */
#include "kernel_agreement.h"

#include <gtest/gtest.h>

#include "byte_diff.h"
#include "reference/kernel_list.h"
#include "reference/kernel_scope.h"
#include "reference/line_loop_model.h"
#include "reference/reader_model.h"
#include "test_files.h"

namespace kovrel::test {

std::string Quote(const std::string& bytes) {
  // Appended, not a sum: GCC 12 warns of a bogus overlap in "\"" + string.
  std::string quoted = "\"";
  quoted += Show(bytes);
  quoted += '"';
  return quoted;
}

std::string Describe(const KernelOutcome& o) {
  return "consumed " + std::to_string(o.consumed) + ", written " +
         std::to_string(o.written) + ", mode " + std::to_string(o.kanjiMode) +
         ", output " + Quote(o.output);
}

bool Same(const KernelOutcome& a, const KernelOutcome& b) {
  return a.consumed == b.consumed && a.written == b.written &&
         a.output == b.output && a.kanjiMode == b.kanjiMode;
}

KernelOutcome RunKernel(FastLinesKernel kernel, const std::string& input,
                        std::size_t capacity, std::int32_t kanjiMode,
                        char slack) {
  // kAmple is the largest std::size_t, a marker and no real size, so it has to be replaced before
  // a block of that capacity is asked for.
  if (capacity == kAmple) {
    // Each line's output is at most its length and a CR; a kernel may ask
    // for room for the longest line before it walks many lines at once.
    capacity = 2 * input.size() + 2 * kFastLinesMaxLine;
  }
  return reference::RunOnExactBlocks(kernel, input, capacity, kanjiMode, slack);
}

KernelOutcome LineLoopReference(const std::string& input, std::size_t consumed,
                                std::int32_t kanjiMode) {
  const reference::LineLoopResult loop = reference::ReferenceLineLoop(
      input, consumed, kanjiMode, reference::TextEnd::kMoreFollows);
  EXPECT_EQ(loop.fault, "") << "input " << Quote(input);
  KernelOutcome o;
  // Copied from the argument, not measured, so a comparison with the kernel that gave this count
  // can differ only in written, output and mode.
  o.consumed = consumed;
  o.written = loop.output.size();
  o.output = loop.output;
  o.kanjiMode = loop.kanjiMode;
  return o;
}

KernelOutcome ExpectEveryKernelAgrees(const std::string& name,
                                      const std::string& input,
                                      std::size_t capacity,
                                      std::int32_t kanjiMode) {
  const KernelOutcome plain =
      RunKernel(&ConvertPlainLines, input, capacity, kanjiMode, '\n');
  const KernelOutcome loop =
      LineLoopReference(input, plain.consumed, kanjiMode);
  EXPECT_TRUE(Same(plain, loop))
      << name << ": input " << Quote(input) << " mode " << kanjiMode
      << "\n  plain:     " << Describe(plain)
      << "\n  line loop: " << Describe(loop);
  for (const FastLinesKernelInfo& info : reference::KernelsToCompare()) {
    // The pin has to outlive both runs below, which ask ActiveFastLinesKernel() for the kernel.
    const reference::KernelScope pinned(info.name);
    EXPECT_TRUE(pinned.pinned()) << info.name;
    // The slack must not show in the outcome. A kernel that let it count could take the line feed
    // for a line end, or the ESC for the start of an escape.
    for (const char slack : {'\n', '\x1b'}) {
      const KernelOutcome got =
          RunKernel(ActiveFastLinesKernel(), input, capacity, kanjiMode, slack);
      EXPECT_TRUE(Same(got, plain))
          << name << ": kernel " << info.name << ", input " << Quote(input)
          << " mode " << kanjiMode << " capacity " << capacity << "\n  "
          << info.name << ": " << Describe(got)
          << "\n  plain: " << Describe(plain);
    }
  }
  return plain;
}

std::size_t LengthOfLines(const std::string& input, std::size_t lines) {
  reference::ReaderModel reader{input};
  std::string line;
  for (std::size_t i = 0; i < lines; ++i) {
    reader.ReadLine(line, 4096);
  }
  return reader.position();
}

// Eight lines of 9 bytes make 72, so a full 64-byte block fits.
const std::string kTail = Repeat("nextline\n", 8);

}  // namespace kovrel::test
