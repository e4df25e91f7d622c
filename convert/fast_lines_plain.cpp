// The fused pass byte by byte: the reference that every vector kernel must
// match exactly.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/fast_lines.h"
#include "convert/line_decoder.h"

namespace kovrel {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr char kSubject[] = "Subject: ";
constexpr std::size_t kSubjectLength = sizeof(kSubject) - 1;

bool InJisRange(unsigned char b) { return b >= 0x21 && b <= 0x7E; }

// The set an escape at `p` switches to, or -1 when the bytes at `p` (of
// which `left` belong to the line) are not one of the four escapes.
std::int32_t SetOfEscape(const unsigned char* p, std::size_t left) {
  if (left < 3) {
    return -1;
  }
  if (p[1] == '$' && (p[2] == 'B' || p[2] == '@')) {
    return kTwoByteSet;
  }
  if (p[1] == '(' && (p[2] == 'J' || p[2] == 'B')) {
    return kOneByteSet;
  }
  return -1;
}

// Whether the `n` bytes of a line (without its LF) are simple enough to
// take, starting in set `mode`.
bool IsSimpleLine(const unsigned char* line, std::size_t n,
                  std::int32_t mode) {
  if (n >= kSubjectLength && std::memcmp(line, kSubject, kSubjectLength) == 0) {
    return false;
  }
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = line[i];
    if (c == '\r' || c == 0 || (c == '=' && i + 1 < n && line[i + 1] == '?')) {
      return false;
    }
  }
  std::size_t i = 0;
  while (i < n) {
    if (line[i] == kEsc) {
      if (mode == kTwoByteSet && (i - runStart) % 2 != 0) {
        return false;
      }
      const std::int32_t next = SetOfEscape(line + i, n - i);
      if (next < 0) {
        return false;
      }
      mode = next;
      i += 3;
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
      mode = SetOfEscape(line + i, n - i);
      i += 3;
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
  *q++ = '\r';
  *q++ = '\n';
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
    const std::size_t searched = left < kFastLinesMaxLine ? left : kFastLinesMaxLine;
    const auto* lf = static_cast<const unsigned char*>(std::memchr(line, '\n', searched));
    if (lf == nullptr) {
      break;  // no LF, or the line is too long
    }
    const auto n = static_cast<std::size_t>(lf - line);
    if (n == 0 && left == 1) {
      break;
    }
    if (capacity - result.written < n + 2 + kFastLinesWriteSlack) {
      break;
    }
    std::int32_t mode = kanjiMode;
    if (!IsSimpleLine(line, n, mode)) {
      break;
    }
    unsigned char* const end = ConvertSimpleLine(line, n, out + result.written, mode);
    kanjiMode = mode;
    result.written = static_cast<std::size_t>(end - out);
    result.consumed += n + 1;
  }
  return result;
}

}  // namespace kovrel
