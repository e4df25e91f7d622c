// ConvertJisPair's arithmetic on 64 bytes at once with AVX-512 (F, BW), for
// the AVX-512 kernel of the fused pass: byte by byte (JisLeadsAvx512,
// JisTrailsAvx512), so that the kernel's walk converts pairs wherever they
// start, and on 32 pairs in 16-bit lanes for its block loop
// (ConvertJisPairsAvx512). Only a file compiled with those flags includes
// this, and its functions are static: no copy of them built with those
// flags can be the one that another file calls.
#pragma once

#include <cstdint>

#if defined(__AVX512F__) && defined(__AVX512BW__)
#include <immintrin.h>

namespace kovrel {

// Bit i set for each even byte i: the first byte of each 16-bit lane.
constexpr std::uint64_t kAvx512EvenBytes = 0x5555555555555555ull;

// Every byte of `b` converted as the first byte of a pair:
// (b - 0x21) / 2 + 0x81, 0x40 more above 0x9F.
static inline __m512i JisLeadsAvx512(__m512i b) {
  const __m512i half = _mm512_and_si512(
      _mm512_srli_epi16(_mm512_sub_epi8(b, _mm512_set1_epi8(0x21)), 1),
      _mm512_set1_epi8(0x7F));
  const __m512i lead =
      _mm512_add_epi8(half, _mm512_set1_epi8(static_cast<char>(0x81)));
  return _mm512_mask_add_epi8(
      lead,
      _mm512_cmpgt_epu8_mask(lead, _mm512_set1_epi8(static_cast<char>(0x9F))),
      lead, _mm512_set1_epi8(0x40));
}

// Every byte of `b` converted as the second byte of a pair whose first
// byte is odd where `oddFirst` has its bit, even elsewhere: b + 0x7E after
// an even first byte, else b + 0x1F, one more above 0x5F.
static inline __m512i JisTrailsAvx512(__m512i b, std::uint64_t oddFirst) {
  const __m512i afterEven = _mm512_add_epi8(b, _mm512_set1_epi8(0x7E));
  __m512i afterOdd = _mm512_add_epi8(b, _mm512_set1_epi8(0x1F));
  afterOdd = _mm512_mask_add_epi8(
      afterOdd, _mm512_cmpgt_epu8_mask(b, _mm512_set1_epi8(0x5F)), afterOdd,
      _mm512_set1_epi8(1));
  return _mm512_mask_blend_epi8(oddFirst, afterEven, afterOdd);
}

// Each 16-bit lane of `b` holds a JIS X 0208 pair, first byte low and
// second byte high, both within 0x21..0x7E; returns the Shift_JIS pairs in
// the same layout.
static inline __m512i ConvertJisPairsAvx512(__m512i b) {
  const std::uint64_t oddFirsts =
      _mm512_test_epi8_mask(b, _mm512_set1_epi8(1)) & kAvx512EvenBytes;
  const __m512i leads =
      _mm512_mask_mov_epi8(b, kAvx512EvenBytes, JisLeadsAvx512(b));
  return _mm512_mask_mov_epi8(leads, ~kAvx512EvenBytes,
                              JisTrailsAvx512(b, oddFirsts << 1));
}

}  // namespace kovrel

#endif
