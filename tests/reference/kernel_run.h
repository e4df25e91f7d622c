// One call of a fused pass kernel on exact heap blocks: the input holds
// exactly its bytes and the read slack, the output exactly `capacity`
// bytes, so that a checked build reports any read or store beyond them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/fast_lines.h"

namespace kovrel::reference {

struct KernelOutcome {
  std::size_t consumed = 0;
  std::size_t written = 0;
  // The bytes written; empty when `written` passes the capacity.
  std::string output;
  std::int32_t kanjiMode = 0;
};

// Runs `kernel` on `input` in `kanjiMode`. The read slack past the input
// is filled with `slack`: run with two fills that would change the result
// if they were taken for input (LF and ESC), it shows the slack unread.
KernelOutcome RunOnExactBlocks(FastLinesKernel kernel, std::string_view input,
                               std::size_t capacity, std::int32_t kanjiMode,
                               char slack);

}  // namespace kovrel::reference
