// ConvertJisPair's arithmetic with AVX2, for the AVX2 kernel of the fused
// pass: on sixteen pairs at once, the arithmetic of jis_pairs_vector.h,
// shared with SSE2, on 256-bit vectors (the block loop); and byte by byte
// (the walk). Only a file compiled with -mavx2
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

// ConvertJisPair's arithmetic byte by byte, for the walk of the AVX2
// kernel, where a pair may start at any byte: each byte of `block` taken
// as a pair's first byte (a lead), or as its second (a trail) after an odd
// first byte where `afterOdd`'s byte has its top bit set (all a blend
// reads), else after an even one. Bytes
// outside 0x21..0x7E give what the caller never keeps.
inline __m256i JisLeadsAvx2(__m256i block) {
  // (first + 1) / 2 + 0x70 in each byte, as the average with 0xE0 (which
  // the average takes in nine bits): 0x21 and 0x22 give 0x81.
  const __m256i low =
      _mm256_avg_epu8(block, _mm256_set1_epi8(static_cast<char>(2 * 0x70)));
  // A lead above 0x9F, from a first byte above 0x5E, moves up by 0x40.
  const __m256i above = _mm256_and_si256(
      _mm256_cmpgt_epi8(block, _mm256_set1_epi8(0x5E)), _mm256_set1_epi8(0x40));
  return _mm256_add_epi8(low, above);
}

inline __m256i JisTrailsAvx2(__m256i block, __m256i afterOdd) {
  const __m256i afterEven = _mm256_add_epi8(block, _mm256_set1_epi8(0x7E));
  // A true compare is -1: subtracting it adds one.
  const __m256i odd =
      _mm256_sub_epi8(_mm256_add_epi8(block, _mm256_set1_epi8(0x1F)),
                      _mm256_cmpgt_epi8(block, _mm256_set1_epi8(0x5F)));
  return _mm256_blendv_epi8(afterEven, odd, afterOdd);
}

}  // namespace
}  // namespace kovrel

#endif
