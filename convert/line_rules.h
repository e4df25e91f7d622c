// The rules of a line that the line decoder, the line loop and every
// kernel of the fused pass share: the line loop's buffer, the escapes that
// switch between the one-byte and the two-byte set, the bytes of a pair, and
// the header whose folded lines are joined. (Where a line ends is
// text/line_end.h, which ReadLine keeps too.) Constant data and functions
// of internal linkage only, so that a
// file compiled for a wider instruction set can use them without its copy
// becoming the one that other files call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/line_decoder.h"

namespace kovrel {

// The line loop reads each line into a buffer of this many bytes: a line of
// kLineCapacity - 1 bytes or more is handled in pieces of that many.
constexpr std::uint32_t kLineCapacity = 4096;

constexpr unsigned char kEsc = 0x1B;

// A switching escape is ESC and two bytes: `kind` and `final`.
constexpr std::size_t kSwitchingEscapeLength = 3;

struct SwitchingEscape {
  unsigned char kind;
  unsigned char final;
  std::int32_t set;  // the value of KanjiMode it selects
};

// The kernels take the escapes of this table whose set is kOneByteSet or
// kTwoByteSet and decline every other ESC; the line decoder gives each set
// its meaning.
constexpr SwitchingEscape kSwitchingEscapes[] = {
    {'$', 'B', kTwoByteSet},  // JIS X 0208-1983
    {'$', '@', kTwoByteSet},  // JIS X 0208-1978
    {'(', 'B', kOneByteSet},  // ASCII
    {'(', 'J', kOneByteSet},  // JIS X 0201 Roman
};

// Each byte of a pair in the two-byte set is one of these: under code page
// 932 the line decoder drops a pair with a byte outside them, and the
// kernels decline its line.
constexpr unsigned char kJisFirstByte = 0x21;
constexpr unsigned char kJisLastByte = 0x7E;

static constexpr bool InJisRange(unsigned b) {
  return b >= kJisFirstByte && b <= kJisLastByte;
}

// What SetOfEscape gives for an ESC that starts no switching escape.
constexpr std::int32_t kNoSwitchingEscape = -1;

// The set that ESC, `kind`, `final` switches to, or kNoSwitchingEscape.
static constexpr std::int32_t SetOfEscape(unsigned char kind,
                                          unsigned char final) {
  for (const SwitchingEscape& escape : kSwitchingEscapes) {
    if (escape.kind == kind && escape.final == final) {
      return escape.set;
    }
  }
  return kNoSwitchingEscape;
}

// An encoded word opens with "=?ISO-2022-JP?B?" (convert/encoded_word.cpp
// asserts that it starts with these two bytes). The kernels decline every
// line that holds them anywhere, so that only the line decoder judges
// whether an opener is whole.
constexpr unsigned char kEncodedWordStart[] = {'=', '?'};

// A line that starts with these bytes begins a header whose continuation
// lines the line loop joins to it.
constexpr char kSubjectHeader[] = "Subject: ";
constexpr std::size_t kSubjectHeaderLength = sizeof(kSubjectHeader) - 1;

static constexpr bool StartsWithSubjectHeader(const unsigned char* line,
                                              std::size_t length) {
  if (length < kSubjectHeaderLength) {
    return false;
  }
  for (std::size_t i = 0; i < kSubjectHeaderLength; ++i) {
    if (line[i] != static_cast<unsigned char>(kSubjectHeader[i])) {
      return false;
    }
  }
  return true;
}

// A line of that header's continuation starts with a blank or a tab, its
// fold mark, which is dropped when the line is joined to the one before.
constexpr std::size_t kFoldMarkLength = 1;

static constexpr bool IsFoldedLine(const unsigned char* line,
                                   std::size_t length) {
  return length >= kFoldMarkLength && (line[0] == ' ' || line[0] == '\t');
}

}  // namespace kovrel
