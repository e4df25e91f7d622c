// ConvertJisPair's arithmetic on eight pairs at once with SSE2, shared by
// the line decoder's SSE2 path and the SSE2 kernel of the fused pass. Both
// files are compiled with the build's own flags, so one inline copy serves
// both; a file compiled with wider flags (AVX2, AVX-512) must not include
// this. The arithmetic itself is jis_pairs_vector.h, shared with AVX2.
#pragma once

#include <cstdint>

#include "convert/jis_pairs_vector.h"
#include "simd/simd.h"

#if defined(KOVREL_SIMD_SSE2)
#include <emmintrin.h>

namespace kovrel {

struct Sse2PairLanes {
  using Block = __m128i;
  static Block Set(std::int16_t v) { return _mm_set1_epi16(v); }
  static Block And(Block a, Block b) { return _mm_and_si128(a, b); }
  static Block Or(Block a, Block b) { return _mm_or_si128(a, b); }
  static Block Add(Block a, Block b) { return _mm_add_epi16(a, b); }
  static Block Sub(Block a, Block b) { return _mm_sub_epi16(a, b); }
  static Block ShiftRight1(Block a) { return _mm_srli_epi16(a, 1); }
  static Block ShiftRight8(Block a) { return _mm_srli_epi16(a, 8); }
  static Block ShiftLeft8(Block a) { return _mm_slli_epi16(a, 8); }
  static Block Greater(Block a, Block b) { return _mm_cmpgt_epi16(a, b); }
  static Block Equal(Block a, Block b) { return _mm_cmpeq_epi16(a, b); }
  // SSE2 has no blend: the two sides masked and joined.
  static Block Select(Block where, Block ifSet, Block ifClear) {
    return _mm_or_si128(_mm_and_si128(where, ifSet),
                        _mm_andnot_si128(where, ifClear));
  }
};

// ConvertJisPairsOnLanes on the eight 16-bit lanes of `block`.
inline __m128i ConvertJisPairsSse2(__m128i block) {
  return ConvertJisPairsOnLanes<Sse2PairLanes>(block);
}

}  // namespace kovrel

#endif
