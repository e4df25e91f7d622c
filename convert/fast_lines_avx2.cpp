// The fused pass, 32 bytes at a time with AVX2. Only this file is compiled
// with -mavx2; its kernel runs only where the CPU reports AVX2.
#include <cstddef>
#include <cstdint>

#include "convert/fast_lines_kernels.h"
#include "convert/fast_lines_vector.h"
#include "convert/jis_pairs_avx2.h"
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
    const Block inside = _mm256_and_si256(
        _mm256_cmpgt_epi8(b, _mm256_set1_epi8(kJisFirstByte - 1)),
        _mm256_cmpgt_epi8(_mm256_set1_epi8(kJisLastByte + 1), b));
    return Bits(inside) ^ 0xFFFFFFFFu;
  }
  static Block ConvertPairs(Block b) { return ConvertJisPairsAvx2(b); }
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
