// The fused pass, 32 bytes at a time with AVX2. Only this file is compiled
// with -mavx2; its kernel runs only where the CPU reports AVX2.
#include <cstddef>
#include <cstdint>

#include "convert/fast_lines_kernels.h"
#include "convert/fast_lines_vector.h"
#include "simd/simd.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace kovrel {
namespace {

struct Avx2 {
  using Block = __m256i;
  static constexpr std::size_t kWidth = 32;

  static Block Load(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void Store(unsigned char* q, Block b) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), b);
  }
  static std::uint64_t Bits(Block isSet) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(isSet));
  }
  static std::uint64_t Equal(Block b, unsigned char c) {
    return Bits(_mm256_cmpeq_epi8(b, _mm256_set1_epi8(static_cast<char>(c))));
  }
  static std::uint64_t OutsideJis(Block b) {
    // Signed compares: bytes from 0x80 up are negative, so outside too.
    const Block inside =
        _mm256_and_si256(
            _mm256_cmpgt_epi8(b, _mm256_set1_epi8(kJisFirstByte - 1)),
            _mm256_cmpgt_epi8(_mm256_set1_epi8(kJisLastByte + 1), b));
    return Bits(inside) ^ 0xFFFFFFFFu;
  }
  // lead = (first - 0x21) / 2 + 0x81, 0x40 more above 0x9F; trail = second
  // + 0x7E after an even first byte, else second + 0x1F, one more above 0x5F.
  static Block ConvertPairs(Block b) {
    const Block first = _mm256_and_si256(b, _mm256_set1_epi16(0x00FF));
    const Block second = _mm256_srli_epi16(b, 8);
    Block lead = _mm256_add_epi16(
        _mm256_srli_epi16(_mm256_sub_epi16(first, _mm256_set1_epi16(0x21)), 1),
        _mm256_set1_epi16(0x81));
    lead = _mm256_add_epi16(
        lead,
        _mm256_and_si256(_mm256_cmpgt_epi16(lead, _mm256_set1_epi16(0x9F)),
                         _mm256_set1_epi16(0x40)));
    const Block odd = _mm256_cmpeq_epi16(
        _mm256_and_si256(first, _mm256_set1_epi16(1)), _mm256_set1_epi16(1));
    // A true compare is -1: subtracting it adds one.
    const Block trailOdd =
        _mm256_sub_epi16(_mm256_add_epi16(second, _mm256_set1_epi16(0x1F)),
                         _mm256_cmpgt_epi16(second, _mm256_set1_epi16(0x5F)));
    const Block trailEven = _mm256_add_epi16(second, _mm256_set1_epi16(0x7E));
    const Block trail = _mm256_blendv_epi8(trailEven, trailOdd, odd);
    return _mm256_or_si256(lead, _mm256_slli_epi16(trail, 8));
  }
};

FastLinesResult ConvertAvx2Lines(const unsigned char* in, std::size_t size,
                                 unsigned char* out, std::size_t capacity,
                                 std::int32_t& kanjiMode) {
  return FusedPass<Avx2>::Run(in, size, out, capacity, kanjiMode);
}

constexpr FastLinesKernelInfo kAvx2{"avx2", &ConvertAvx2Lines};

}  // namespace

const FastLinesKernelInfo* Avx2FastLinesKernel() { return &kAvx2; }

}  // namespace kovrel

#else

namespace kovrel {
const FastLinesKernelInfo* Avx2FastLinesKernel() { return nullptr; }
}  // namespace kovrel

#endif
