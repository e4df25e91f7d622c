// ConvertJisPair's arithmetic on eight pairs at once with NEON, for the
// NEON kernel of the fused pass.
#pragma once

#include "simd/simd.h"

#if defined(KOVREL_SIMD_NEON)
#include <arm_neon.h>

namespace kovrel {

// Each 16-bit lane of `block` holds a JIS X 0208 pair, first byte low and
// second byte high, both within 0x21..0x7E; returns the Shift_JIS pairs in
// the same layout. lead = (first - 0x21) / 2 + 0x81, 0x40 more above 0x9F;
// trail = second + 0x7E after an even first byte, else second + 0x1F, one
// more above 0x5F.
inline uint8x16_t ConvertJisPairsNeon(uint8x16_t block) {
  const uint16x8_t pairs = vreinterpretq_u16_u8(block);
  const uint16x8_t first = vandq_u16(pairs, vdupq_n_u16(0x00FF));
  const uint16x8_t second = vshrq_n_u16(pairs, 8);
  uint16x8_t lead = vaddq_u16(
      vshrq_n_u16(vsubq_u16(first, vdupq_n_u16(0x21)), 1), vdupq_n_u16(0x81));
  lead = vaddq_u16(
      lead, vandq_u16(vcgtq_u16(lead, vdupq_n_u16(0x9F)), vdupq_n_u16(0x40)));
  const uint16x8_t odd = vtstq_u16(first, vdupq_n_u16(1));
  // A true compare is all ones: subtracting it adds one.
  const uint16x8_t trailOdd = vsubq_u16(vaddq_u16(second, vdupq_n_u16(0x1F)),
                                        vcgtq_u16(second, vdupq_n_u16(0x5F)));
  const uint16x8_t trailEven = vaddq_u16(second, vdupq_n_u16(0x7E));
  const uint16x8_t trail = vbslq_u16(odd, trailOdd, trailEven);
  return vreinterpretq_u8_u16(vorrq_u16(lead, vshlq_n_u16(trail, 8)));
}

}  // namespace kovrel

#endif
