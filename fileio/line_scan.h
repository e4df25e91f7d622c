// The search for a line end in the memory image, which every line read
// goes through (the bytes of kLineEndBytes, text/line_end.h, found many
// bytes at a time), and the cut of a line as ReadLine makes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/line_end.h"

namespace kovrel {

// Copies the bytes at `p` to `out` up to the first line-end byte, or up to
// `count` bytes if none comes first, and returns how many were copied.
// Reads only the `count` bytes at `p`; `out` must hold `count` bytes.
std::uint32_t CopyToLineEnd(const unsigned char* p, std::uint32_t count,
                            char* out);

// The same with words of the machine's size only; CopyToLineEnd uses
// vector instructions where the compiler offers them and this otherwise.
std::uint32_t CopyToLineEndByWords(const unsigned char* p, std::uint32_t count,
                                   char* out);

// The same scans without the copy: the offset of the first LF, CR or NUL
// in the `count` bytes at `p`, or `count` if none is there.
std::uint32_t FindLineEnd(const unsigned char* p, std::uint32_t count);
std::uint32_t FindLineEndByWords(const unsigned char* p, std::uint32_t count);

// The bytes FindLineEndInImage may read past the `count` it is given.
inline constexpr std::size_t kImageScanReadPast = 79;

// FindLineEnd for a line of the memory image, whose zero bytes after the
// data may be read: 80 bytes a step, so that a line shorter than that is
// one step, with no exit that its length decides. Reads up to
// kImageScanReadPast bytes past `count`, whatever they hold.
std::uint32_t FindLineEndInImage(const unsigned char* p, std::uint32_t count);

// One line of a file as ReadLine cuts it: `length` bytes of text, then its
// line end; `taken` counts both, the bytes the reader moves past.
struct LineCut {
  std::uint32_t length;
  std::uint32_t taken;
};

// Cuts the line at `p`, where `left` bytes of the file are left, for a
// buffer of `capacity` bytes: at most capacity - 1 bytes of text, up to
// its line end; nothing at all for a capacity of 0, as ReadLine stores
// nothing then. A line that does not fit is taken in pieces:
// this one ends without a line end, the rest is the next. A CR LF counts
// whole even where its LF lies past the piece. `scan(p, room)` gives the length
// of the text within the `room` bytes at `p`: CopyToLineEnd, FindLineEnd or
// FindLineEndInImage.
template <class Scan>
inline LineCut CutLineBy(const unsigned char* p, std::uint32_t left,
                         std::uint32_t capacity, Scan scan) {
  const std::uint32_t most = capacity > 0 ? capacity - 1 : 0;
  const std::uint32_t room = left < most ? left : most;
  if (room == 0) {
    return {0, 0};
  }
  const std::uint32_t length = scan(p, room);
  if (length == room) {
    return {length, length};  // no line end within the piece
  }
  return {length, length + static_cast<std::uint32_t>(
                               LineEndLengthInFile(p + length, left - length))};
}

// CutLineBy the scans of ReadLine: with `copy`, the text is copied there
// too (blocks stored whole, within capacity - 1 bytes).
inline LineCut CutLine(const unsigned char* p, std::uint32_t left,
                       std::uint32_t capacity, char* copy) {
  if (copy != nullptr) {
    return CutLineBy(p, left, capacity,
                     [copy](const unsigned char* at, std::uint32_t room) {
                       return CopyToLineEnd(at, room, copy);
                     });
  }
  return CutLineBy(p, left, capacity, &FindLineEnd);
}

}  // namespace kovrel
