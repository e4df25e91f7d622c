// Runs of base64 groups: the plain form, the SSE2 form and the choice.
#include "convert/base64_run.h"

#include <cstddef>
#include <span>

#include "convert/base64_run_forms.h"
#include "convert/base64_run_steps.h"
#include "convert/line_decoder.h"
#include "simd/simd.h"

#if defined(KOVREL_SIMD_SSE2)
#include <emmintrin.h>
#endif

namespace kovrel {
namespace {

constexpr std::size_t kGroup = 4;
constexpr std::size_t kGroupBytes = 3;

#if defined(KOVREL_SIMD_SSE2)

// Bytes lo..hi, with signed compares: neither bound is 0x80 or above, so
// bytes from 0x80 up (negative) are outside.
__m128i Between(__m128i c, char lo, char hi) {
  return _mm_and_si128(
      _mm_cmpgt_epi8(c, _mm_set1_epi8(static_cast<char>(lo - 1))),
      _mm_cmplt_epi8(c, _mm_set1_epi8(static_cast<char>(hi + 1))));
}

// The value of each byte in the base64 alphabet, 0 outside it; "=" (64)
// is never among the bytes whose values are kept.
__m128i Values(__m128i c) {
  const __m128i upper = Between(c, 'A', 'Z');
  const __m128i lower = Between(c, 'a', 'z');
  const __m128i digit = Between(c, '0', '9');
  const __m128i plus = _mm_cmpeq_epi8(c, _mm_set1_epi8('+'));
  const __m128i slash = _mm_cmpeq_epi8(c, _mm_set1_epi8('/'));
  // Each class moves its bytes by its own offset onto 0..63.
  const __m128i offset = _mm_or_si128(
      _mm_or_si128(_mm_and_si128(upper, _mm_set1_epi8(-'A')),
                   _mm_and_si128(lower, _mm_set1_epi8(26 - 'a'))),
      _mm_or_si128(
          _mm_and_si128(digit, _mm_set1_epi8(52 - '0')),
          _mm_or_si128(_mm_and_si128(plus, _mm_set1_epi8(62 - '+')),
                       _mm_and_si128(slash, _mm_set1_epi8(63 - '/')))));
  const __m128i inAlphabet =
      _mm_or_si128(_mm_or_si128(upper, lower),
                   _mm_or_si128(digit, _mm_or_si128(plus, slash)));
  return _mm_and_si128(_mm_add_epi8(c, offset), inAlphabet);
}

// The four groups' values (6 bits a byte) as their twelve bytes, in order,
// in bytes 0..11; bytes 12..15 are zero.
__m128i Pack(__m128i values) {
  // Each 16-bit lane: first value * 64 + second.
  const __m128i pairs = _mm_add_epi16(
      _mm_slli_epi16(_mm_and_si128(values, _mm_set1_epi16(0x00FF)), 6),
      _mm_srli_epi16(values, 8));
  // Each 32-bit lane: first pair * 4096 + second, the group's 24 bits.
  const __m128i bits = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
  // Its three bytes, high first, into memory order.
  const __m128i ordered = _mm_or_si128(
      _mm_or_si128(
          _mm_and_si128(_mm_srli_epi32(bits, 16), _mm_set1_epi32(0xFF)),
          _mm_and_si128(bits, _mm_set1_epi32(0xFF00))),
      _mm_and_si128(_mm_slli_epi32(bits, 16), _mm_set1_epi32(0xFF0000)));
  // Two groups side by side in each 64-bit half, then the halves.
  const __m128i halves =
      _mm_or_si128(_mm_and_si128(ordered, _mm_set1_epi64x(0xFFFFFF)),
                   _mm_and_si128(_mm_srli_epi64(ordered, 8),
                                 _mm_set1_epi64x(0xFFFFFF000000)));
  return _mm_or_si128(
      _mm_and_si128(halves, _mm_setr_epi32(-1, 0xFFFF, 0, 0)),
      _mm_and_si128(_mm_srli_si128(halves, 2),
                    _mm_setr_epi32(0, static_cast<int>(0xFFFF0000u), -1, 0)));
}

struct Sse2Step {
  static __m128i Decode(__m128i chars) { return Pack(Values(chars)); }
};

Base64Run DecodeBase64RunSse2(const unsigned char* in, std::size_t size,
                              unsigned char* out) {
  return DecodeBase64RunInSteps<Sse2Step>(in, size, out);
}

#endif

constexpr Base64RunDecoderInfo kPlain{"plain", &DecodeBase64RunPlain};
#if defined(KOVREL_SIMD_SSE2)
constexpr Base64RunDecoderInfo kSse2{"sse2", &DecodeBase64RunSse2};
#endif

// Narrowest first; the widest that runs here is chosen, but with 32-bit
// words, as for the kernels, the AVX2 form over the AVX-512 one, whose
// masks there go through memory in halves and whose first-bit count of
// a 64-bit mask is a library call.
const BuiltForms<Base64RunDecoderInfo, 4>& Decoders() {
  static const BuiltForms<Base64RunDecoderInfo, 4> list = [] {
    BuiltForms<Base64RunDecoderInfo, 4> l;
    l.Add(&kPlain, "", true);
#if defined(KOVREL_SIMD_SSE2)
    l.Add(&kSse2, "SSE2", true);
#endif
#if defined(KOVREL_SIMD_X86)
    l.Add(Avx2Base64RunDecoder(), "AVX2", simd::CpuHasAvx2());
    l.Add(Avx512Base64RunDecoder(), "AVX-512 VBMI2", simd::CpuHasAvx512Vbmi2(),
          simd::kWordIs64Bits);
#endif
    return l;
  }();
  return list;
}

Base64RunDecoder active = nullptr;

}  // namespace

Base64Run DecodeBase64RunPlain(const unsigned char* in, std::size_t size,
                               unsigned char* out) {
  Base64Run run{0, 0, false, false};
  while (size - run.consumed >= kGroup) {
    const unsigned char* const p = in + run.consumed;
    if (p[0] == '=' || p[1] == '=' || p[2] == '=' || p[3] == '=') {
      break;
    }
    unsigned char* const q = out + run.written;
    DecodeBase64Group(reinterpret_cast<const char*>(p), q);
    for (std::size_t i = 0; i < kGroupBytes; ++i) {
      run.heldZero = run.heldZero || q[i] == 0;
      run.heldLineEnd = run.heldLineEnd || IsDecodedLineEnd(q[i]);
    }
    run.consumed += kGroup;
    run.written += kGroupBytes;
  }
  return run;
}

std::span<const BuiltBase64RunDecoder> BuiltBase64RunDecoders() {
  return Decoders().All();
}

Base64RunDecoder ActiveBase64RunDecoder() {
  if (active == nullptr) {
    active = Decoders().Chosen().decoder;
  }
  return active;
}

bool PinBase64RunDecoderForTesting(const char* name) {
  const Base64RunDecoderInfo* info = Decoders().RunnableNamed(name);
  if (info != nullptr) {
    active = info->decoder;
  }
  return info != nullptr;
}

}  // namespace kovrel
