// The fused pass, 16 bytes at a time with NEON, which every 64-bit ARM CPU
// has: built only for ARM, with the build's own flags.
#include <cstddef>
#include <cstdint>

#include "convert/fast_lines_kernels.h"
#include "convert/fast_lines_vector.h"
#include "convert/jis_pairs_neon.h"
#include "simd/simd.h"

#if defined(KOVREL_SIMD_NEON)
#include <arm_neon.h>

namespace kovrel {
namespace {

struct Neon {
  using Block = uint8x16_t;
  static constexpr std::size_t kWidth = 16;

  static Block Load(const unsigned char* p) { return vld1q_u8(p); }
  static void Store(unsigned char* q, Block b) { vst1q_u8(q, b); }
  // NEON has no byte mask of a compare: each byte keeps the bit of its
  // place within its half, and each half's sum is that half's mask.
  static std::uint64_t Bits(Block isSet) {
    static constexpr unsigned char kPlaces[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                  1, 2, 4, 8, 16, 32, 64, 128};
    const Block placed = vandq_u8(isSet, vld1q_u8(kPlaces));
    return std::uint64_t{vaddv_u8(vget_low_u8(placed))} |
           std::uint64_t{vaddv_u8(vget_high_u8(placed))} << 8;
  }
  static std::uint64_t Equal(Block b, unsigned char c) {
    return Bits(vceqq_u8(b, vdupq_n_u8(c)));
  }
  static std::uint64_t OutsideJis(Block b) {
    // Unsigned compares: bytes from 0x80 up are above 0x7E.
    return Bits(vorrq_u8(vcleq_u8(b, vdupq_n_u8(kJisFirstByte - 1)),
                         vcgeq_u8(b, vdupq_n_u8(kJisLastByte + 1))));
  }
  static Block ConvertPairs(Block b) { return ConvertJisPairsNeon(b); }
};

FastLinesResult ConvertNeonLines(const unsigned char* in, std::size_t size,
                                 unsigned char* out, std::size_t capacity,
                                 std::int32_t& kanjiMode) {
  return FusedPass<Neon>::Run(in, size, out, capacity, kanjiMode);
}

constexpr FastLinesKernelInfo kNeon{"neon", &ConvertNeonLines};

}  // namespace

const FastLinesKernelInfo* NeonFastLinesKernel() { return &kNeon; }

}  // namespace kovrel

#else

namespace kovrel {
const FastLinesKernelInfo* NeonFastLinesKernel() { return nullptr; }
}  // namespace kovrel

#endif
