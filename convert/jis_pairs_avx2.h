// ConvertJisPair's arithmetic on sixteen pairs at once with AVX2, for the
// AVX2 kernel of the fused pass: the arithmetic of jis_pairs_vector.h,
// shared with SSE2, on 256-bit vectors. Only a file compiled with -mavx2
// may include this. Everything here has internal linkage (an unnamed
// namespace), so that no copy of it compiled with those flags can become
// the one another file calls.
#pragma once

#include <cstdint>

#include "convert/jis_pairs_vector.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace kovrel {
namespace {

struct Avx2PairLanes {
  using Block = __m256i;
  static Block Set(std::int16_t v) { return _mm256_set1_epi16(v); }
  static Block And(Block a, Block b) { return _mm256_and_si256(a, b); }
  static Block Or(Block a, Block b) { return _mm256_or_si256(a, b); }
  static Block Add(Block a, Block b) { return _mm256_add_epi16(a, b); }
  static Block Sub(Block a, Block b) { return _mm256_sub_epi16(a, b); }
  static Block ShiftRight1(Block a) { return _mm256_srli_epi16(a, 1); }
  static Block ShiftRight8(Block a) { return _mm256_srli_epi16(a, 8); }
  static Block ShiftLeft8(Block a) { return _mm256_slli_epi16(a, 8); }
  static Block Greater(Block a, Block b) { return _mm256_cmpgt_epi16(a, b); }
  static Block Equal(Block a, Block b) { return _mm256_cmpeq_epi16(a, b); }
  static Block Select(Block where, Block ifSet, Block ifClear) {
    return _mm256_blendv_epi8(ifClear, ifSet, where);
  }
};

// ConvertJisPairsOnLanes on the sixteen 16-bit lanes of `block` (inline
// only so that a file that does not call it is not warned of it).
inline __m256i ConvertJisPairsAvx2(__m256i block) {
  return ConvertJisPairsOnLanes<Avx2PairLanes>(block);
}

}  // namespace
}  // namespace kovrel

#endif
