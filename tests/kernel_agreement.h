// What fast_lines_test and fast_lines_walk_test share: a kernel run on
// exact blocks (reference::RunOnExactBlocks) with room for every line, the
// check that every kernel this CPU runs gives what the plain kernel gives,
// and the plain kernel what the line loop writes for the lines it takes, an
// outcome shown for a failure, and the tail that lets a walk of blocks
// reach a case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/fast_lines.h"
#include "reference/kernel_run.h"

namespace kovrel::test {

// A capacity that stands for room enough for every line of the input.
inline constexpr std::size_t kAmple = ~std::size_t{0};

using KernelOutcome = reference::KernelOutcome;

// The bytes as hex, in quotes.
std::string Quote(const std::string& bytes);
std::string Describe(const KernelOutcome& o);
bool Same(const KernelOutcome& a, const KernelOutcome& b);

// `kernel` on `input`, the read slack filled with `slack`; kAmple stands
// for room for every line.
KernelOutcome RunKernel(FastLinesKernel kernel, const std::string& input,
                        std::size_t capacity, std::int32_t kanjiMode,
                        char slack);

// What the line loop writes for the lines in input[0, consumed), which
// must be lines a kernel may take.
KernelOutcome LineLoopReference(const std::string& input, std::size_t consumed,
                                std::int32_t kanjiMode);

// Plain against the line loop, then every kernel to compare, pinned in
// turn and run with two fills of the slack, against plain; `name` heads
// each failure. Returns plain's outcome. The caller sets code page 932.
KernelOutcome ExpectEveryKernelAgrees(const std::string& name,
                                      const std::string& input,
                                      std::size_t capacity,
                                      std::int32_t kanjiMode);

// The bytes of the first `lines` lines, each with its line end, as the
// reader reads them.
std::size_t LengthOfLines(const std::string& input, std::size_t lines);

// Lines that every kernel takes in either set, more than a 64-byte block
// of them: after a case, they give a walk of blocks the room to reach it.
extern const std::string kTail;

}  // namespace kovrel::test
