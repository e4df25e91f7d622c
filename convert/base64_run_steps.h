// The loop of the base64 run forms that decode four groups (16 characters)
// a step, written once for the files of each instruction set: the SSE2
// form (base64_run.cpp) and the AVX2 one (base64_run_avx2.cpp, compiled
// with flags of its own). Each file instantiates it with a type of its
// unnamed namespace, so that every copy keeps internal linkage:
//
//   struct Step {
//     // The twelve bytes of the four groups in the 16 characters at `p`,
//     // from byte 0 (values outside the alphabet count 0); bytes 12..15
//     // zero.
//     static __m128i Decode(__m128i chars);
//   };
#pragma once

#include <cstddef>

#include "convert/base64_run.h"
#include "simd/simd.h"

#if defined(KOVREL_SIMD_SSE2)
#include <emmintrin.h>

namespace kovrel {

// Decodes the groups at `in` up to the first that holds "=" or is cut, as
// Base64RunDecoder promises, four a step; `size` < 16 goes to the plain
// form.
template <class Step>
Base64Run DecodeBase64RunInSteps(const unsigned char* in, std::size_t size,
                                 unsigned char* out) {
  constexpr std::size_t kGroup = 4;
  constexpr std::size_t kGroupBytes = 3;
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
        equals == 0 ? kGroupsPerBlock
                    : static_cast<std::size_t>(__builtin_ctz(equals)) / kGroup;
    if (groups <= redone) {
      break;
    }
    const __m128i bytes = Step::Decode(block);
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
    // One mask of the compares ORed as vectors (GCC and Clang give the
    // vector type its "|").
    lineEnds |=
        static_cast<unsigned>(
            _mm_movemask_epi8(DecodedLineEndMask([bytes](unsigned char e) {
              return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(e)));
            }))) &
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

}  // namespace kovrel

#endif
