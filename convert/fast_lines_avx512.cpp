// The fused pass, 64 bytes at a time with AVX-512 (F, BW, VBMI2). Only this
// file is compiled with those flags; its kernel runs only where the CPU
// reports them.
#include <cstddef>
#include <cstdint>

#include "convert/fast_lines_kernels.h"
#include "convert/fast_lines_vector.h"
#include "simd/simd.h"

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VBMI2__)
#include <immintrin.h>

namespace kovrel {
namespace {

struct Avx512 {
  using Block = __m512i;
  static constexpr std::size_t kWidth = 64;

  static Block Load(const unsigned char* p) { return _mm512_loadu_si512(p); }
  static void Store(unsigned char* q, Block b) { _mm512_storeu_si512(q, b); }
  static std::uint64_t Equal(Block b, unsigned char c) {
    return _mm512_cmpeq_epi8_mask(b, _mm512_set1_epi8(static_cast<char>(c)));
  }
  static std::uint64_t OutsideJis(Block b) {
    // Bytes 0x21..0x7E are those that 0x21 below are less than 0x5E.
    return _mm512_cmpge_epu8_mask(_mm512_sub_epi8(b, _mm512_set1_epi8(0x21)),
                                  _mm512_set1_epi8(0x5E));
  }
  // lead = (first - 0x21) / 2 + 0x81, 0x40 more above 0x9F; trail = second
  // + 0x7E after an even first byte, else second + 0x1F, one more above 0x5F.
  static Block ConvertPairs(Block b) {
    const Block first = _mm512_and_si512(b, _mm512_set1_epi16(0x00FF));
    const Block second = _mm512_srli_epi16(b, 8);
    Block lead = _mm512_add_epi16(
        _mm512_srli_epi16(_mm512_sub_epi16(first, _mm512_set1_epi16(0x21)), 1),
        _mm512_set1_epi16(0x81));
    lead = _mm512_mask_add_epi16(
        lead, _mm512_cmpgt_epi16_mask(lead, _mm512_set1_epi16(0x9F)), lead,
        _mm512_set1_epi16(0x40));
    const __mmask32 odd = _mm512_test_epi16_mask(first, _mm512_set1_epi16(1));
    Block trailOdd = _mm512_add_epi16(second, _mm512_set1_epi16(0x1F));
    trailOdd = _mm512_mask_add_epi16(
        trailOdd, _mm512_cmpgt_epi16_mask(second, _mm512_set1_epi16(0x5F)),
        trailOdd, _mm512_set1_epi16(1));
    const Block trailEven = _mm512_add_epi16(second, _mm512_set1_epi16(0x7E));
    const Block trail = _mm512_mask_blend_epi16(odd, trailEven, trailOdd);
    return _mm512_or_si512(lead, _mm512_slli_epi16(trail, 8));
  }
};

FastLinesResult ConvertAvx512Lines(const unsigned char* in, std::size_t size,
                                   unsigned char* out, std::size_t capacity,
                                   std::int32_t& kanjiMode) {
  return FusedPass<Avx512>::Run(in, size, out, capacity, kanjiMode);
}

constexpr FastLinesKernelInfo kAvx512{"avx512", &ConvertAvx512Lines};

}  // namespace

const FastLinesKernelInfo* Avx512FastLinesKernel() { return &kAvx512; }

}  // namespace kovrel

#else

namespace kovrel {
const FastLinesKernelInfo* Avx512FastLinesKernel() { return nullptr; }
}  // namespace kovrel

#endif
