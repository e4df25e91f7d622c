// The fused pass byte by byte: the reference that every vector kernel must
// match exactly.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/fast_lines.h"
#include "convert/line_decoder.h"
#include "convert/line_rules.h"
#include "text/line_end.h"

namespace kovrel {
namespace {

// The set an ESC at `p` switches to, when the `left` bytes of the line from
// `p` hold one of the switching escapes that a kernel takes; else
// kNoSwitchingEscape.
std::int32_t SetOfKernelEscape(const unsigned char* p, std::size_t left) {
  if (left < kSwitchingEscapeLength) {
    return kNoSwitchingEscape;
  }
  return SetOfTakenEscape(p[1], p[2]);
}

// Whether the `n` bytes of a line (without its line end) are simple enough to
// take, starting in set `mode`.
bool IsSimpleLine(const unsigned char* line, std::size_t n, std::int32_t mode) {
  if (StartsWithSubjectHeader(line, n)) {
    return false;
  }
  std::size_t runStart = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (line[i] == kEncodedWordStart[0] &&
        line[i + 1] == kEncodedWordStart[1]) {
      return false;
    }
  }
  std::size_t i = 0;
  while (i < n) {
    if (line[i] == kEsc) {
      if (mode == kTwoByteSet && (i - runStart) % 2 != 0) {
        return false;
      }
      const std::int32_t next = SetOfKernelEscape(line + i, n - i);
      if (next == kNoSwitchingEscape) {
        return false;
      }
      mode = next;
      i += kSwitchingEscapeLength;
      runStart = i;
      continue;
    }
    if (mode == kTwoByteSet && !InJisRange(line[i])) {
      return false;
    }
    ++i;
  }
  return mode != kTwoByteSet || (n - runStart) % 2 == 0;
}

// Converts a line that IsSimpleLine took; returns the end of its output.
unsigned char* ConvertSimpleLine(const unsigned char* line, std::size_t n,
                                 unsigned char* q, std::int32_t& mode) {
  std::size_t i = 0;
  while (i < n) {
    if (line[i] == kEsc) {
      mode = SetOfKernelEscape(line + i, n - i);
      i += kSwitchingEscapeLength;
    } else if (mode == kTwoByteSet) {
      // IsSimpleLine has checked that both bytes are in range.
      const std::uint32_t code = ConvertJisPair(line[i] * 256u + line[i + 1]);
      *q++ = static_cast<unsigned char>(code >> 8);
      *q++ = static_cast<unsigned char>(code);
      i += 2;
    } else {
      *q++ = line[i++];
    }
  }
  *q++ = kCarriageReturn;
  *q++ = kLineFeed;
  return q;
}

}  // namespace

FastLinesResult ConvertPlainLines(const unsigned char* in, std::size_t size,
                                  unsigned char* out, std::size_t capacity,
                                  std::int32_t& kanjiMode) {
  FastLinesResult result{0, 0};
  while (result.consumed < size) {
    const unsigned char* const line = in + result.consumed;
    const std::size_t left = size - result.consumed;
    const std::size_t searched =
        left < kFastLinesMaxLine ? left : kFastLinesMaxLine;
    std::size_t n = 0;
    while (n < searched && !IsLineEnd(line[n])) {
      ++n;
    }
    if (n == searched) {
      break;  // no line end, or the line is too long
    }
    const std::size_t endLength = LineEndLength(line + n, left - n);
    if (endLength == 0) {
      break;
    }
    if (capacity - result.written < n + 2 + kFastLinesWriteSlack) {
      break;
    }
    std::int32_t mode = kanjiMode;
    if (!IsSimpleLine(line, n, mode)) {
      break;
    }
    unsigned char* const end =
        ConvertSimpleLine(line, n, out + result.written, mode);
    kanjiMode = mode;
    result.written = static_cast<std::size_t>(end - out);
    result.consumed += n + endLength;
  }
  return result;
}

}  // namespace kovrel
