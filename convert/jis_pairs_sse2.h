// ConvertJisPair's arithmetic on eight pairs at once, shared by the line
// decoder's SSE2 path and the SSE2 kernel of the fused pass. Both files are
// compiled with the build's own flags, so one inline copy serves both; a
// file compiled with wider flags (AVX2, AVX-512) must not include this.
#pragma once

#include "simd/simd.h"

#if defined(KOVREL_SIMD_SSE2)
#include <emmintrin.h>

namespace kovrel {

// Each 16-bit lane of `block` holds a JIS X 0208 pair, first byte low and
// second byte high, both within 0x21..0x7E; returns the Shift_JIS pairs in
// the same layout. lead = (first - 0x21) / 2 + 0x81, 0x40 more above 0x9F;
// trail = second + 0x7E after an even first byte, else second + 0x1F, one
// more above 0x5F.
inline __m128i ConvertJisPairsSse2(__m128i block) {
  const __m128i first = _mm_and_si128(block, _mm_set1_epi16(0x00FF));
  const __m128i second = _mm_srli_epi16(block, 8);
  __m128i lead = _mm_add_epi16(
      _mm_srli_epi16(_mm_sub_epi16(first, _mm_set1_epi16(0x21)), 1),
      _mm_set1_epi16(0x81));
  lead = _mm_add_epi16(
      lead, _mm_and_si128(_mm_cmpgt_epi16(lead, _mm_set1_epi16(0x9F)),
                          _mm_set1_epi16(0x40)));
  const __m128i odd = _mm_cmpeq_epi16(_mm_and_si128(first, _mm_set1_epi16(1)),
                                      _mm_set1_epi16(1));
  // A true compare is -1: subtracting it adds one.
  const __m128i trailOdd =
      _mm_sub_epi16(_mm_add_epi16(second, _mm_set1_epi16(0x1F)),
                    _mm_cmpgt_epi16(second, _mm_set1_epi16(0x5F)));
  const __m128i trailEven = _mm_add_epi16(second, _mm_set1_epi16(0x7E));
  const __m128i trail = _mm_or_si128(_mm_and_si128(odd, trailOdd),
                                     _mm_andnot_si128(odd, trailEven));
  return _mm_or_si128(lead, _mm_slli_epi16(trail, 8));
}

}  // namespace kovrel

#endif
