#include "fileio/line_scan.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simd/simd.h"
#include "text/line_end.h"
#if defined(KOVREL_SIMD_SSE2)
#include <emmintrin.h>
#endif

namespace kovrel {
namespace {

using Word = std::uintptr_t;
constexpr Word kOnes = ~Word{0} / 0xFF;
constexpr Word kLowBits = kOnes * 0x7F;
constexpr Word kHighBits = kOnes * 0x80;

// The top bit of every zero byte of v, and of no other: no carry crosses
// from one byte into the next.
Word ZeroBytes(Word v) {
  return ~(((v & kLowBits) + kLowBits) | v) & kHighBits;
}

Word LineEndBytes(Word v) {
  return LineEndMask(
      [v](unsigned char end) { return ZeroBytes(v ^ (kOnes * end)); });
}

// Index of the first byte, in memory order, whose top bit is set in `bits`.
std::uint32_t FirstMarkedByte(Word bits) {
  const int bit = std::endian::native == std::endian::little
                      ? std::countr_zero(bits)
                      : std::countl_zero(bits);
  return static_cast<std::uint32_t>(bit / 8);
}

// Scans from `i` on, a word at a time while a whole word is left, then byte
// by byte; with kCopy, copies what it scans to `out`. A word is stored
// whole before it is looked at: its bytes after a line end are copied too,
// but stay within `count`.
template <bool kCopy>
std::uint32_t ScanWordsFrom(const unsigned char* p, std::uint32_t count,
                            char* out, std::uint32_t i) {
  for (; count - i >= sizeof(Word); i += sizeof(Word)) {
    Word word;
    std::memcpy(&word, p + i, sizeof word);
    if constexpr (kCopy) {
      std::memcpy(out + i, &word, sizeof word);
    }
    const Word ends = LineEndBytes(word);
    if (ends != 0) {
      return i + FirstMarkedByte(ends);
    }
  }
  for (; i < count && !IsLineEnd(p[i]); ++i) {
    if constexpr (kCopy) {
      out[i] = static_cast<char>(p[i]);
    }
  }
  return i;
}

#if defined(KOVREL_SIMD_SSE2)
// A compare of 16 bytes, which LineEndMask ORs as vectors: one mask is
// taken of the result instead of one of each compare.
struct Compare16 {
  __m128i bytes;
  friend Compare16 operator|(Compare16 a, Compare16 b) {
    return {_mm_or_si128(a.bytes, b.bytes)};
  }
};
#endif

template <bool kCopy>
std::uint32_t ScanToLineEnd(const unsigned char* p, std::uint32_t count,
                            char* out) {
#if defined(KOVREL_SIMD_SSE2)
  std::uint32_t i = 0;
  for (; count - i >= 16; i += 16) {
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if constexpr (kCopy) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
    }
    const Compare16 ends = LineEndMask([block](unsigned char end) {
      return Compare16{
          _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(end)))};
    });
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(ends.bytes));
    if (mask != 0) {
      return i + static_cast<std::uint32_t>(std::countr_zero(mask));
    }
  }
  return ScanWordsFrom<kCopy>(p, count, out, i);
#else
  return ScanWordsFrom<kCopy>(p, count, out, 0);
#endif
}

}  // namespace

std::uint32_t CopyToLineEndByWords(const unsigned char* p, std::uint32_t count,
                                   char* out) {
  return ScanWordsFrom<true>(p, count, out, 0);
}

std::uint32_t CopyToLineEnd(const unsigned char* p, std::uint32_t count,
                            char* out) {
  return ScanToLineEnd<true>(p, count, out);
}

std::uint32_t FindLineEndByWords(const unsigned char* p, std::uint32_t count) {
  return ScanWordsFrom<false>(p, count, nullptr, 0);
}

std::uint32_t FindLineEnd(const unsigned char* p, std::uint32_t count) {
  return ScanToLineEnd<false>(p, count, nullptr);
}

std::uint32_t FindLineEndInImage(const unsigned char* p, std::uint32_t count) {
#if defined(KOVREL_SIMD_SSE2)
  // Five blocks a step: a header line of 78 characters, the most a mail
  // should hold, and its CR LF in one step.
  constexpr std::uint32_t kBlock = 16;
  constexpr std::uint32_t kStep = 5 * kBlock;
  static_assert(kImageScanReadPast == kStep - 1);
  const auto lineEnds = [](const unsigned char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const Compare16 found = LineEndMask([bytes](unsigned char end) {
      return Compare16{
          _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(end)))};
    });
    return static_cast<unsigned>(_mm_movemask_epi8(found.bytes));
  };
  // Each step starts before `count`; a line end found past it, among the
  // bytes read beyond, is cut back to `count`.
  for (std::uint32_t i = 0; i < count; i += kStep) {
    std::uint64_t first = 0;  // the first four blocks
    for (std::uint32_t block = 0; block < 4; ++block) {
      first |= std::uint64_t{lineEnds(p + i + block * kBlock)}
               << (block * kBlock);
    }
    // The fifth; where it holds none, its count of 32 puts `at` past the
    // step.
    const unsigned fifth = lineEnds(p + i + 4 * kBlock);
    const std::uint32_t at =
        i + (first != 0 ? static_cast<std::uint32_t>(std::countr_zero(first))
                        : 4 * kBlock + static_cast<std::uint32_t>(
                                           std::countr_zero(fifth)));
    if (at < i + kStep) {
      return at < count ? at : count;
    }
  }
  return count;
#else
  return FindLineEnd(p, count);
#endif
}

}  // namespace kovrel
