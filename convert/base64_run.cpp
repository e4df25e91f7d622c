// Runs of base64 groups: the plain form, the SSE2 form and the choice.
#include "convert/base64_run.h"

#include <bit>
#include <cstddef>
#include <span>

#include "convert/base64_run_forms.h"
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

// A compare of 16 bytes, which DecodedLineEndMask ORs as vectors: one mask
// is taken of the result instead of one of each compare.
struct Compare16 {
  __m128i bytes;
  friend Compare16 operator|(Compare16 a, Compare16 b) {
    return {_mm_or_si128(a.bytes, b.bytes)};
  }
};

Base64Run DecodeBase64RunSse2(const unsigned char* in, std::size_t size,
                              unsigned char* out) {
  constexpr std::size_t kBlock = 16;
  constexpr std::size_t kGroupsPerBlock = kBlock / kGroup;
  if (size < kBlock) {
    return DecodeBase64RunPlain(in, size, out);
  }
  Base64Run run{0, 0, false, false};
  unsigned zeros = 0;
  unsigned lineEnds = 0;
  for (;;) {
    const std::size_t left = size - run.consumed;
    // With fewer than 16 bytes left, the block is the one that ends with
    // the last whole group: it starts `redone` groups back, among those
    // decoded already (a whole block came first), so its groups stay in
    // their lanes; they are decoded and stored once more, as they were.
    std::size_t redone = 0;
    if (left < kBlock) {
      if (left < kGroup) {
        break;
      }
      redone = kGroupsPerBlock - left / kGroup;
    }
    const __m128i block = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(in + run.consumed - redone * kGroup));
    const auto equals = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('='))));
    // The groups before the first that holds "=".
    const std::size_t groups =
        equals == 0
            ? kGroupsPerBlock
            : static_cast<std::size_t>(std::countr_zero(equals)) / kGroup;
    if (groups <= redone) {
      break;
    }
    const __m128i bytes = Pack(Values(block));
    // Sixteen bytes stored: the output is behind the input by a quarter of
    // what was consumed, at least the 16 bytes of the first block, so they
    // end before out + size, as the 16 read end before in + size.
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(out + run.written - redone * kGroupBytes),
        bytes);
    const unsigned kept = (1u << (groups * kGroupBytes)) - 1;
    zeros |= static_cast<unsigned>(_mm_movemask_epi8(
                 _mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) &
             kept;
    lineEnds |= static_cast<unsigned>(_mm_movemask_epi8(
                    DecodedLineEndMask([bytes](unsigned char end) {
                      return Compare16{_mm_cmpeq_epi8(
                          bytes, _mm_set1_epi8(static_cast<char>(end)))};
                    }).bytes)) &
                kept;
    run.consumed += (groups - redone) * kGroup;
    run.written += (groups - redone) * kGroupBytes;
    if (groups < kGroupsPerBlock) {
      break;  // at a group with "=": the caller's
    }
  }
  run.heldZero = zeros != 0;
  run.heldLineEnd = lineEnds != 0;
  return run;
}

#endif

constexpr Base64RunDecoderInfo kPlain{"plain", &DecodeBase64RunPlain};
#if defined(KOVREL_SIMD_SSE2)
constexpr Base64RunDecoderInfo kSse2{"sse2", &DecodeBase64RunSse2};
#endif

// Narrowest first; the widest that runs here is chosen, on every x86 build
// (the 32-bit one too, which leaves the AVX-512 kernel unchosen).
const BuiltForms<Base64RunDecoderInfo, 3>& Decoders() {
  static const BuiltForms<Base64RunDecoderInfo, 3> list = [] {
    BuiltForms<Base64RunDecoderInfo, 3> l;
    l.Add(&kPlain, "", true);
#if defined(KOVREL_SIMD_SSE2)
    l.Add(&kSse2, "SSE2", true);
#endif
#if defined(KOVREL_SIMD_X86)
    l.Add(Avx512Base64RunDecoder(), "AVX-512 VBMI2", simd::CpuHasAvx512Vbmi2());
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
