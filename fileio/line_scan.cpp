#include "fileio/line_scan.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "simd/simd.h"
#if defined(KOVREL_SIMD_SSE2)
#include <emmintrin.h>
#endif

namespace kovrel {
namespace {

bool IsLineEnd(unsigned char c) { return c == '\n' || c == '\r' || c == 0; }

using Word = std::uintptr_t;
constexpr Word kOnes = ~Word{0} / 0xFF;
constexpr Word kLowBits = kOnes * 0x7F;
constexpr Word kHighBits = kOnes * 0x80;

// The top bit of every zero byte of v, and of no other: no carry crosses
// from one byte into the next.
Word ZeroBytes(Word v) { return ~(((v & kLowBits) + kLowBits) | v) & kHighBits; }

Word LineEndBytes(Word v) {
  return ZeroBytes(v) | ZeroBytes(v ^ (kOnes * '\n')) |
         ZeroBytes(v ^ (kOnes * '\r'));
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

template <bool kCopy>
std::uint32_t ScanToLineEnd(const unsigned char* p, std::uint32_t count,
                            char* out) {
#if defined(KOVREL_SIMD_SSE2)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  std::uint32_t i = 0;
  for (; count - i >= 16; i += 16) {
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if constexpr (kCopy) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
    }
    const __m128i ends = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)),
        _mm_cmpeq_epi8(block, zero));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(ends));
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

std::uint32_t CopyToLineEndByWords(const unsigned char* p,
                                   std::uint32_t count, char* out) {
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

}  // namespace kovrel
