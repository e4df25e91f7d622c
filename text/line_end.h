// text/ is the ground floor beside codepage/ and simd/: the rules of text
// that fileio/ (ReadLine) and convert/ (the kernels of the fused pass) must
// read alike. It includes nothing of the project.
//
// The line ends: LF, CR LF, a lone CR and NUL each end a line. Constants and
// functions of internal linkage only, so that a file compiled for a wider
// instruction set can use them without its copy becoming the one that
// other files call.
#pragma once

#include <cstddef>

namespace kovrel {

constexpr unsigned char kLineFeed = '\n';
constexpr unsigned char kCarriageReturn = '\r';
constexpr unsigned char kNul = 0;

// Every byte that ends a line; a CR followed by an LF ends it with both.
constexpr unsigned char kLineEndBytes[] = {kLineFeed, kCarriageReturn, kNul};

static constexpr bool IsLineEnd(unsigned char b) {
  for (const unsigned char end : kLineEndBytes) {
    if (b == end) {
      return true;
    }
  }
  return false;
}

// How many bytes the line end at `end` takes, when the `left` bytes from
// `end` on are the rest of the file: 2 for CR LF, else 1.
static constexpr std::size_t LineEndLengthInFile(const unsigned char* end,
                                                 std::size_t left) {
  return left >= 2 && end[0] == kCarriageReturn && end[1] == kLineFeed ? 2 : 1;
}

// How many bytes the line end at `end` takes in a stretch of the input,
// `left` bytes of which are there from `end` on: as LineEndLengthInFile, but
// 0 when a CR is the last byte there, since what follows it decides.
static constexpr std::size_t LineEndLength(const unsigned char* end,
                                           std::size_t left) {
  if (end[0] == kCarriageReturn && left < 2) {
    return 0;
  }
  return LineEndLengthInFile(end, left);
}

}  // namespace kovrel
