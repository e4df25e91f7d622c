/*
 * Tells lead bytes by the range table that ActiveCodePage selects: a fixed one for the known code
 * pages, else the ranges SetLeadByteRanges stored, none until it is called.
 */
#include "codepage/active_code_page.h"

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

// The system describes at most six ranges (twelve bytes).
constexpr std::size_t kMaxReportedRanges = 6;
ByteRange reportedRanges[kMaxReportedRanges];
std::size_t reportedCount = 0;

bool InRanges(unsigned char byte, const ByteRange* ranges, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (byte >= ranges[i].first && byte <= ranges[i].last) {
      return true;
    }
  }
  return false;
}

template <std::size_t N>
bool InRanges(unsigned char byte, const ByteRange (&ranges)[N]) {
  return InRanges(byte, ranges, N);
}

}  // namespace

bool IsLeadByte(unsigned char byte) {
  switch (ActiveCodePage) {
    case 0:
      return false;
    case 932:
      return InRanges(byte, k932);
    case 936:
    case 949:
    case 950:
      return InRanges(byte, k936949950);
    case 1361:
      return InRanges(byte, k1361);
    default:
      return InRanges(byte, reportedRanges, reportedCount);
  }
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
