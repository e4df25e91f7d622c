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
// LineEndMask and IsLineEnd name each entry: a loop over the table made the
// kernels compile to other instructions.
static_assert(sizeof kLineEndBytes == 3);

// The OR of `equal(e)` over the line-end bytes e: for a test of many bytes
// at once (`equal` gives a mask of the bytes equal to e), the mask of the
// line ends among them.
template <class Equal>
static constexpr auto LineEndMask(Equal equal) {
  return equal(kLineEndBytes[0]) | equal(kLineEndBytes[1]) |
         equal(kLineEndBytes[2]);
}

static constexpr bool IsLineEnd(unsigned char b) {
  return b == kLineEndBytes[0] || b == kLineEndBytes[1] ||
         b == kLineEndBytes[2];
}

// How many bytes the line end at `end` takes in a stretch of the input,
// `left` bytes of which are there from `end` on: 2 for CR LF, 1 for LF, NUL
// or a CR with something else after it; 0 when a CR is the last byte there,
// since what follows it decides.
static constexpr std::size_t LineEndLength(const unsigned char* end,
                                           std::size_t left) {
  if (end[0] != kCarriageReturn) {
    return 1;
  }
  if (left < 2) {
    return 0;
  }
  return end[1] == kLineFeed ? 2 : 1;
}

// The same when the `left` bytes from `end` on are the rest of the file,
// where a CR at the end is a lone CR.
static constexpr std::size_t LineEndLengthInFile(const unsigned char* end,
                                                 std::size_t left) {
  const std::size_t length = LineEndLength(end, left);
  return length != 0 ? length : 1;
}

}  // namespace kovrel
