// Runs of base64 groups, up to 64 characters at a time with AVX-512 (F,
// BW, VBMI2): loads and stores masked to the run, so that a word's text
// usually goes in one step. Only this file is compiled with those flags;
// its form runs only where the CPU reports them.
#include <cstddef>
#include <cstdint>

#include "convert/base64_run_forms.h"

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VBMI2__)
#include <immintrin.h>

namespace kovrel {
namespace {

using Mask = std::uint64_t;

constexpr std::size_t kBlock = 64;
constexpr std::size_t kGroup = 4;
constexpr std::size_t kGroupBytes = 3;

Mask Below(std::size_t count) {
  return count >= 64 ? ~Mask{0} : (Mask{1} << count) - 1;
}

// Bytes of `c` that are `first` or up to `count` - 1 above it.
Mask InRange(__m512i c, char first, char count) {
  return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(c, _mm512_set1_epi8(first)),
                                _mm512_set1_epi8(count));
}

// The value of each byte in the base64 alphabet, 0 outside it; "=" (64)
// is never among the bytes whose values are kept.
__m512i Values(__m512i c) {
  __m512i v =
      _mm512_maskz_add_epi8(InRange(c, 'A', 26), c, _mm512_set1_epi8(-'A'));
  v = _mm512_mask_add_epi8(v, InRange(c, 'a', 26), c,
                           _mm512_set1_epi8(26 - 'a'));
  v = _mm512_mask_add_epi8(v, InRange(c, '0', 10), c,
                           _mm512_set1_epi8(52 - '0'));
  v = _mm512_mask_mov_epi8(v, _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8('+')),
                           _mm512_set1_epi8(62));
  return _mm512_mask_mov_epi8(v,
                              _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8('/')),
                              _mm512_set1_epi8(63));
}

// The sixteen groups' values as their 48 bytes, in order, from byte 0.
__m512i Pack(__m512i values) {
  // Each 16-bit lane: first value * 64 + second; each 32-bit lane: first
  // pair * 4096 + second, the group's 24 bits, low byte last.
  const __m512i pairs =
      _mm512_maddubs_epi16(values, _mm512_set1_epi32(0x01400140));
  const __m512i bits = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00011000));
  const __m512i ordered = _mm512_shuffle_epi8(
      bits, _mm512_set4_epi32(0x0F0C0D0E, 0x0B08090A, 0x07040506, 0x03000102));
  return _mm512_maskz_compress_epi8(0x7777777777777777ull, ordered);
}

Base64Run DecodeBase64RunAvx512(const unsigned char* in, std::size_t size,
                                unsigned char* out) {
  Base64Run run{0, 0, false, false};
  Mask zeros = 0;
  Mask lineEnds = 0;
  for (;;) {
    const std::size_t left = size - run.consumed;
    const std::size_t chars = left < kBlock ? left : kBlock;
    const __m512i block =
        _mm512_maskz_loadu_epi8(Below(chars), in + run.consumed);
    const Mask equals =
        _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8('=')) & Below(chars);
    // The groups before the first that holds "=" or is cut.
    const std::size_t before =
        equals != 0 ? static_cast<std::size_t>(__builtin_ctzll(equals)) : chars;
    const std::size_t groups = before / kGroup;
    if (groups == 0) {
      break;
    }
    const __m512i bytes = Pack(Values(block));
    const Mask kept = Below(groups * kGroupBytes);
    _mm512_mask_storeu_epi8(out + run.written, kept, bytes);
    zeros |= _mm512_cmpeq_epi8_mask(bytes, _mm512_setzero_si512()) & kept;
    lineEnds |= DecodedLineEndMask([bytes](unsigned char end) {
                  return _mm512_cmpeq_epi8_mask(
                      bytes, _mm512_set1_epi8(static_cast<char>(end)));
                }) &
                kept;
    run.consumed += groups * kGroup;
    run.written += groups * kGroupBytes;
    if (groups * kGroup < kBlock) {
      break;  // at a group with "=", a cut one, or the end
    }
  }
  run.heldZero = zeros != 0;
  run.heldLineEnd = lineEnds != 0;
  return run;
}

constexpr Base64RunDecoderInfo kAvx512{"avx512", &DecodeBase64RunAvx512};

}  // namespace

const Base64RunDecoderInfo* Avx512Base64RunDecoder() { return &kAvx512; }

}  // namespace kovrel

#else

namespace kovrel {
const Base64RunDecoderInfo* Avx512Base64RunDecoder() { return nullptr; }
}  // namespace kovrel

#endif
