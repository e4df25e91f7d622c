// The fused pass, 16 bytes at a time with SSE2.
#include <cstddef>
#include <cstdint>

#include "convert/fast_lines_kernels.h"
#include "convert/fast_lines_vector.h"
#include "convert/jis_pairs_sse2.h"
#include "simd/simd.h"

#if defined(KOVREL_SIMD_SSE2)
#include <emmintrin.h>

namespace kovrel {
namespace {

// Supplies FusedPass with its 16-byte block operations and publishes the resulting converter as a
// kernel record, or null when built without SSE2. Compares come back as masks, bit i for byte i,
// whose lowest set bit the pass uses as an offset.
struct Sse2 {
  using Block = __m128i;
  static constexpr std::size_t kWidth = 16;

  static Block Load(const unsigned char* p) {
    // Unaligned, since lines start anywhere and MeasureLine also loads from one byte further on.
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void Store(unsigned char* q, Block b) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), b);
  }
  static std::uint64_t Bits(Block isSet) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(isSet));
  }
  static std::uint64_t Equal(Block b, unsigned char c) {
    return Bits(_mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(c))));
  }
  // The compares are strict, so each bound moves out by one; 0x7E + 1 is 0x7F, which still fits a
  // signed byte.
  static std::uint64_t OutsideJis(Block b) {
    // Signed compares: bytes from 0x80 up are negative, so outside too.
    const Block inside =
        _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(kJisFirstByte - 1)),
                      _mm_cmplt_epi8(b, _mm_set1_epi8(kJisLastByte + 1)));
    // Flips just the block's 16 bits: if only byte 3 is outside, 0xFFF7 becomes 0x0008.
    return Bits(inside) ^ 0xFFFF;
  }
  // Also converts lanes past the end of a run; ConvertLine advances by the run alone, so their
  // output doesn't count.
  static Block ConvertPairs(Block b) { return ConvertJisPairsSse2(b); }
};

FastLinesResult ConvertSse2Lines(const unsigned char* in, std::size_t size,
                                 unsigned char* out, std::size_t capacity,
                                 std::int32_t& kanjiMode) {
  return FusedPass<Sse2>::Run(in, size, out, capacity, kanjiMode);
}

constexpr FastLinesKernelInfo kSse2{"sse2", &ConvertSse2Lines};

}  // namespace

const FastLinesKernelInfo* Sse2FastLinesKernel() { return &kSse2; }

}  // namespace kovrel

#else

namespace kovrel {
const FastLinesKernelInfo* Sse2FastLinesKernel() { return nullptr; }
}  // namespace kovrel

#endif
