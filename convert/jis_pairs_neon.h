// ConvertJisPair's arithmetic on eight pairs at once with NEON, for the
// NEON kernel of the fused pass: the arithmetic of jis_pairs_vector.h,
// shared with SSE2 and AVX2, on 128-bit vectors. NEON needs no flags of its
// own, so one inline copy serves every file that includes this.
#pragma once

#include <cstdint>

#include "convert/jis_pairs_vector.h"
#include "simd/simd.h"

#if defined(KOVREL_SIMD_NEON)
#include <arm_neon.h>

namespace kovrel {

struct NeonPairLanes {
  using Block = uint16x8_t;
  static Block Set(std::int16_t v) {
    return vdupq_n_u16(static_cast<std::uint16_t>(v));
  }
  static Block And(Block a, Block b) { return vandq_u16(a, b); }
  static Block Or(Block a, Block b) { return vorrq_u16(a, b); }
  static Block Add(Block a, Block b) { return vaddq_u16(a, b); }
  static Block Sub(Block a, Block b) { return vsubq_u16(a, b); }
  static Block ShiftRight1(Block a) { return vshrq_n_u16(a, 1); }
  static Block ShiftRight8(Block a) { return vshrq_n_u16(a, 8); }
  static Block ShiftLeft8(Block a) { return vshlq_n_u16(a, 8); }
  static Block Greater(Block a, Block b) { return vcgtq_u16(a, b); }
  static Block Equal(Block a, Block b) { return vceqq_u16(a, b); }
  static Block Select(Block where, Block ifSet, Block ifClear) {
    return vbslq_u16(where, ifSet, ifClear);
  }
  static Block Odd(Block a) { return vtstq_u16(a, vdupq_n_u16(1)); }
};

// ConvertJisPairsOnLanes on the eight 16-bit lanes of `block`.
inline uint8x16_t ConvertJisPairsNeon(uint8x16_t block) {
  return vreinterpretq_u8_u16(
      ConvertJisPairsOnLanes<NeonPairLanes>(vreinterpretq_u16_u8(block)));
}

}  // namespace kovrel

#endif
