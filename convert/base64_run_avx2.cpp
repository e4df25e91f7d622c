// Runs of base64 groups, four a step as the SSE2 form takes them, with the
// instructions that come with AVX2: each character's value looked up by its
// nibbles with byte shuffles, and the groups' bits gathered by two
// multiply-adds and put in order by one more shuffle. Only this file is
// compiled with those flags; its form runs only where the CPU reports AVX2.
#include <cstddef>

#include "convert/base64_run_forms.h"
#include "convert/base64_run_steps.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace kovrel {
namespace {

// The value of each byte in the base64 alphabet, 0 outside it, from its
// two nibbles: the rows of the alphabet by high nibble (2 to 7) are one
// bit each, and a byte is in the alphabet where the bits of its low nibble
// hold its row's; then an offset for each row, and "/" 3 below "+".
__m128i Values(__m128i c) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(c, 4), nibble);
  const __m128i low = _mm_and_si128(c, nibble);
  const __m128i row = _mm_shuffle_epi8(
      _mm_setr_epi8(0, 0, 1, 2, 4, 8, 16, 32, 0, 0, 0, 0, 0, 0, 0, 0), high);
  // Low nibble 0: 0-9, P-Z, p-z; 1-9 also A-O, a-o; 10 (A-O, P-Z, a-o,
  // p-z); 11 and 15 "+" and "/" and the two rows of 15; 12-14 those rows.
  const __m128i rowsOfLow = _mm_shuffle_epi8(
      _mm_setr_epi8(0x2A, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E,
                    0x3C, 0x15, 0x14, 0x14, 0x14, 0x15),
      low);
  const __m128i outside =
      _mm_cmpeq_epi8(_mm_and_si128(row, rowsOfLow), _mm_setzero_si128());
  const __m128i offset = _mm_add_epi8(
      _mm_shuffle_epi8(_mm_setr_epi8(0, 0, 62 - '+', 52 - '0', -'A', -'A',
                                     26 - 'a', 26 - 'a', 0, 0, 0, 0, 0, 0, 0,
                                     0),
                       high),
      _mm_and_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('/')),
                    _mm_set1_epi8((63 - '/') - (62 - '+'))));
  return _mm_andnot_si128(outside, _mm_add_epi8(c, offset));
}

struct Avx2Step {
  // The four groups' bytes, in order, in bytes 0..11; bytes 12..15 zero.
  static __m128i Decode(__m128i chars) {
    const __m128i values = Values(chars);
    // Each 16-bit lane: first value * 64 + second; each 32-bit lane: first
    // pair * 4096 + second, the group's 24 bits, low byte first.
    const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
    const __m128i bits = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    return _mm_shuffle_epi8(bits, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14,
                                                13, 12, -1, -1, -1, -1));
  }
};

Base64Run DecodeBase64RunAvx2(const unsigned char* in, std::size_t size,
                              unsigned char* out) {
  return DecodeBase64RunInSteps<Avx2Step>(in, size, out);
}

constexpr Base64RunDecoderInfo kAvx2{"avx2", &DecodeBase64RunAvx2};

}  // namespace

const Base64RunDecoderInfo* Avx2Base64RunDecoder() { return &kAvx2; }

}  // namespace kovrel

#else

namespace kovrel {
const Base64RunDecoderInfo* Avx2Base64RunDecoder() { return nullptr; }
}  // namespace kovrel

#endif
