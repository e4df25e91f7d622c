#include "codepage/active_code_page.h"

#include <span>

namespace kovrel {

std::uint32_t ActiveCodePage = 0;

namespace {

struct ByteRange {
  unsigned char first;
  unsigned char last;
};

// The gap from 0xA0 to 0xDF holds the single-byte half-width katakana.
constexpr ByteRange k932[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
constexpr ByteRange k936949950[] = {{0x81, 0xFE}};
constexpr ByteRange k1361[] = {{0x81, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}};

struct FixedCodePage {
  std::uint32_t number;
  std::span<const ByteRange> leadBytes;
};

// The double-byte code pages whose lead bytes need not be asked for.
constexpr FixedCodePage kFixedCodePages[] = {
    {932, k932},       {936, k936949950}, {949, k936949950},
    {950, k936949950}, {1361, k1361},
};

const FixedCodePage* FindFixedCodePage(std::uint32_t codePage) {
  for (const FixedCodePage& fixed : kFixedCodePages) {
    if (fixed.number == codePage) {
      return &fixed;
    }
  }
  return nullptr;
}

// The system describes at most six ranges (twelve bytes).
constexpr std::size_t kMaxReportedRanges = 6;
ByteRange reportedRanges[kMaxReportedRanges];
std::size_t reportedCount = 0;

bool InRanges(unsigned char byte, std::span<const ByteRange> ranges) {
  for (const ByteRange& range : ranges) {
    if (byte >= range.first && byte <= range.last) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool HasFixedLeadBytes(std::uint32_t codePage) {
  return FindFixedCodePage(codePage) != nullptr;
}

bool IsLeadByte(unsigned char byte) {
  if (ActiveCodePage == 0) {
    return false;
  }
  if (const FixedCodePage* fixed = FindFixedCodePage(ActiveCodePage)) {
    return InRanges(byte, fixed->leadBytes);
  }
  return InRanges(byte, std::span(reportedRanges, reportedCount));
}

void SetLeadByteRanges(const unsigned char* pairs, std::size_t count) {
  // Cleared first, so a null list leaves no ranges and a new list replaces the old.
  reportedCount = 0;
  if (pairs == nullptr) {
    return;
  }
  // An odd last byte is ignored, as are pairs past the sixth; 81 9F E0 FC 00 00 stores two ranges
  // and stops at the zero pair.
  for (std::size_t i = 0; i + 1 < count && reportedCount < kMaxReportedRanges;
       i += 2) {
    if (pairs[i] == 0 && pairs[i + 1] == 0) {
      break;
    }
    reportedRanges[reportedCount++] = ByteRange{pairs[i], pairs[i + 1]};
  }
}

}  // namespace kovrel
