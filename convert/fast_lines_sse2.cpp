// The fused pass, 16 bytes at a time with SSE2.
#include <cstddef>
#include <cstdint>

#include "convert/fast_lines_kernels.h"
#include "convert/fast_lines_vector.h"
#include "simd/simd.h"

#if defined(KOVREL_SIMD_SSE2)
#include <emmintrin.h>

namespace kovrel {
namespace {

struct Sse2 {
  using Block = __m128i;
  static constexpr std::size_t kWidth = 16;

  static Block Load(const unsigned char* p) {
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
  static std::uint64_t OutsideJis(Block b) {
    // Signed compares: bytes from 0x80 up are negative, so outside too.
    const Block inside = _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(0x20)),
                                       _mm_cmplt_epi8(b, _mm_set1_epi8(0x7F)));
    return Bits(inside) ^ 0xFFFF;
  }
  static Block Select(bool first, Block a, Block b) {
    const Block all = _mm_set1_epi8(static_cast<char>(first ? -1 : 0));
    return _mm_or_si128(_mm_and_si128(all, a), _mm_andnot_si128(all, b));
  }
  // lead = (first - 0x21) / 2 + 0x81, 0x40 more above 0x9F; trail = second
  // + 0x7E after an even first byte, else second + 0x1F, one more above 0x5F.
  static Block ConvertPairs(Block b) {
    const Block first = _mm_and_si128(b, _mm_set1_epi16(0x00FF));
    const Block second = _mm_srli_epi16(b, 8);
    Block lead = _mm_add_epi16(
        _mm_srli_epi16(_mm_sub_epi16(first, _mm_set1_epi16(0x21)), 1),
        _mm_set1_epi16(0x81));
    lead = _mm_add_epi16(
        lead, _mm_and_si128(_mm_cmpgt_epi16(lead, _mm_set1_epi16(0x9F)),
                            _mm_set1_epi16(0x40)));
    const Block odd = _mm_cmpeq_epi16(_mm_and_si128(first, _mm_set1_epi16(1)),
                                      _mm_set1_epi16(1));
    // A true compare is -1: subtracting it adds one.
    const Block trailOdd =
        _mm_sub_epi16(_mm_add_epi16(second, _mm_set1_epi16(0x1F)),
                      _mm_cmpgt_epi16(second, _mm_set1_epi16(0x5F)));
    const Block trailEven = _mm_add_epi16(second, _mm_set1_epi16(0x7E));
    const Block trail = _mm_or_si128(_mm_and_si128(odd, trailOdd),
                                     _mm_andnot_si128(odd, trailEven));
    return _mm_or_si128(lead, _mm_slli_epi16(trail, 8));
  }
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
