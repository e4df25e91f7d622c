// What the program's line loop writes for a stretch of a file, for holding
// the fused pass to: lines as ReadLine returns them with room for 4095
// bytes (LF, CR LF, lone CR and zero bytes end them; a longer line is cut),
// a "Subject: " header joined with its folded lines, each line decoded and
// converted by the line functions and followed by CR LF, and nothing for an
// empty line that ends the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kovrel::reference {

struct LineLoopResult {
  std::string output;
  std::int32_t kanjiMode = 0;
  // Why a kernel may not take text[0, consumed) however it writes it;
  // empty when it may.
  std::string fault;
};

// Whether `text` runs to the end of the file, or more of it follows (as
// for a kernel, which is never handed the file's last byte).
enum class TextEnd { kEndOfFile, kMoreFollows };

// The lines of text[0, consumed), where `text` is the rest of a file from
// the start of a line, read outside a header with `kanjiMode` in force
// (carried out in the result), under the current ActiveCodePage. A fault:
// `consumed` ends inside a line, or leaves a header being joined, or (when
// more follows) takes a CR that ends `text`, whose line end the next byte
// decides.
LineLoopResult ReferenceLineLoop(std::string_view text, std::size_t consumed,
                                 std::int32_t kanjiMode, TextEnd end);

}  // namespace kovrel::reference
