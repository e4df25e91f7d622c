// ConvertJisPair's arithmetic with AVX2, for the AVX2 kernel of the fused
// pass: on sixteen pairs in 16-bit lanes for its block loop (the
// arithmetic of jis_pairs_vector.h, shared with SSE2, on 256-bit vectors),
// and byte by byte for its walk (JisLeadsAvx2, JisTrailsAvx2), which
// converts pairs wherever they start. Only a file compiled with -mavx2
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

// Every byte of `b` converted as the first byte of a pair:
// (b - 0x21) / 2 + 0x81, 0x40 more above 0x9F. Valid for the bytes of the
// JIS range only (the signed compare).
inline __m256i JisLeadsAvx2(__m256i b) {
  const __m256i half = _mm256_and_si256(
      _mm256_srli_epi16(_mm256_sub_epi8(b, _mm256_set1_epi8(0x21)), 1),
      _mm256_set1_epi8(0x7F));
  const __m256i lead =
      _mm256_add_epi8(half, _mm256_set1_epi8(static_cast<char>(0x81)));
  // Leads 0x81..0xAF are negative as signed bytes, and so is 0x9F.
  const __m256i high =
      _mm256_cmpgt_epi8(lead, _mm256_set1_epi8(static_cast<char>(0x9F)));
  return _mm256_add_epi8(lead, _mm256_and_si256(high, _mm256_set1_epi8(0x40)));
}

// Every byte of `b` converted as the second byte of a pair whose first
// byte is odd where `oddFirst` is all ones, even where it is zero: b + 0x7E
// after an even first byte, else b + 0x1F, one more above 0x5F.
inline __m256i JisTrailsAvx2(__m256i b, __m256i oddFirst) {
  const __m256i afterEven = _mm256_add_epi8(b, _mm256_set1_epi8(0x7E));
  // A true compare is -1: subtracting it adds one.
  const __m256i afterOdd =
      _mm256_sub_epi8(_mm256_add_epi8(b, _mm256_set1_epi8(0x1F)),
                      _mm256_cmpgt_epi8(b, _mm256_set1_epi8(0x5F)));
  return _mm256_blendv_epi8(afterEven, afterOdd, oddFirst);
}

}  // namespace
}  // namespace kovrel

#endif
