// Runs of base64 groups, four a step as the SSE2 form takes them, with the
// instructions that come with AVX2: each character's value looked up by its
// nibbles with byte shuffles, and the groups' bits gathered by two
// multiply-adds and put in order by one more shuffle. Beside it, the usual
// word of a header line in one step with the same decoding, eight groups a
// register, and its pairs converted by the AVX2 pair arithmetic. Only this
// file is compiled with those flags; its forms run only where the CPU
// reports AVX2.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/base64_run_forms.h"
#include "convert/base64_run_steps.h"
#include "convert/jis_word.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include "convert/jis_pairs_avx2.h"
#include "convert/line_rules.h"

namespace kovrel {
namespace {

// A table of 16 bytes in each 128-bit lane, as the byte shuffles read it.
template <class... Bytes>
__m256i Table(Bytes... b) {
  return _mm256_setr_epi8(static_cast<char>(b)..., static_cast<char>(b)...);
}

// The value of each byte in the base64 alphabet, 0 outside it, from its
// two nibbles: the rows of the alphabet by high nibble (2 to 7) are one
// bit each, and a byte is in the alphabet where the bits of its low nibble
// hold its row's; then an offset for each row, and "/" 3 below "+".
__m256i Values(__m256i c) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(c, 4), nibble);
  const __m256i low = _mm256_and_si256(c, nibble);
  const __m256i row = _mm256_shuffle_epi8(
      Table(0, 0, 1, 2, 4, 8, 16, 32, 0, 0, 0, 0, 0, 0, 0, 0), high);
  // Low nibble 0: 0-9, P-Z, p-z; 1-9 also A-O, a-o; 10 (A-O, P-Z, a-o,
  // p-z); 11 and 15 "+" and "/" and the two rows of 15; 12-14 those rows.
  const __m256i rowsOfLow =
      _mm256_shuffle_epi8(Table(0x2A, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E,
                                0x3E, 0x3E, 0x3C, 0x15, 0x14, 0x14, 0x14, 0x15),
                          low);
  const __m256i outside = _mm256_cmpeq_epi8(_mm256_and_si256(row, rowsOfLow),
                                            _mm256_setzero_si256());
  const __m256i offset = _mm256_add_epi8(
      _mm256_shuffle_epi8(Table(0, 0, 62 - '+', 52 - '0', -'A', -'A', 26 - 'a',
                                26 - 'a', 0, 0, 0, 0, 0, 0, 0, 0),
                          high),
      _mm256_and_si256(_mm256_cmpeq_epi8(c, _mm256_set1_epi8('/')),
                       _mm256_set1_epi8((63 - '/') - (62 - '+'))));
  return _mm256_andnot_si256(outside, _mm256_add_epi8(c, offset));
}

// The four groups of each lane's 16 characters as their twelve bytes, in
// order, in bytes 0..11 of the lane; bytes 12..15 zero.
__m256i DecodeLanes(__m256i chars) {
  // Each 16-bit lane: first value * 64 + second; each 32-bit lane: first
  // pair * 4096 + second, the group's 24 bits, low byte first.
  const __m256i pairs =
      _mm256_maddubs_epi16(Values(chars), _mm256_set1_epi32(0x01400140));
  const __m256i bits = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
  return _mm256_shuffle_epi8(
      bits, Table(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

struct Avx2Step {
  // The four groups' bytes, in order, in bytes 0..11; bytes 12..15 zero:
  // the low lane of DecodeLanes (the high one, undefined, is dropped).
  static __m128i Decode(__m128i chars) {
    return _mm256_castsi256_si128(DecodeLanes(_mm256_castsi128_si256(chars)));
  }
};

Base64Run DecodeBase64RunAvx2(const unsigned char* in, std::size_t size,
                              unsigned char* out) {
  return DecodeBase64RunInSteps<Avx2Step>(in, size, out);
}

constexpr Base64RunDecoderInfo kAvx2{"avx2", &DecodeBase64RunAvx2};

// Bit i set where byte i of the 64 at `lo`, `hi` is `b`.
std::uint64_t BytesEqual(__m256i lo, __m256i hi, char b) {
  const __m256i set = _mm256_set1_epi8(b);
  const auto low = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, set)));
  const auto high = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, set)));
  return (std::uint64_t{high} << 32) | low;
}

// Bit i set where byte i of `block` is within 0x21..0x7E (signed compares:
// bytes from 0x80 up are negative, so outside).
std::uint32_t InJisRange(__m256i block) {
  const __m256i in = _mm256_and_si256(
      _mm256_cmpgt_epi8(block, _mm256_set1_epi8(kJisFirstByte - 1)),
      _mm256_cmpgt_epi8(_mm256_set1_epi8(kJisLastByte + 1), block));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(in));
}

// The three bytes at `p` as one number, the first lowest (x86 is little
// endian); `p` has a fourth byte to read.
std::uint32_t EscapeAt(const unsigned char* p) {
  std::uint32_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes & 0xFFFFFF;
}

// Whether `bytes` (as EscapeAt reads them) are a switching escape to `set`:
// one compare for each escape of the table that selects it, and no branch.
constexpr bool SwitchesTo(std::uint32_t bytes, std::int32_t set) {
  static_assert(kSwitchingEscapeLength == 3);
  bool found = false;
  for (const SwitchingEscape& escape : kSwitchingEscapes) {
    const std::uint32_t its = kEsc | std::uint32_t{escape.kind} << 8 |
                              std::uint32_t{escape.final} << 16;
    found = found | (escape.set == set && its == bytes);
  }
  return found;
}

UsualWord ConvertUsualWordAvx2(const unsigned char* text,
                               const unsigned char* end, unsigned char* q) {
  constexpr UsualWord kNotUsual{nullptr, nullptr};
  constexpr std::size_t kWindow = 64;
  static_assert(kUsualWordReadPast == kWindow);
  constexpr std::size_t kGroup = 4;
  constexpr std::size_t kGroupBytes = 3;
  // Fewer groups than this, and a 32-byte store of the pairs could reach
  // past the output buffer of the line.
  constexpr std::size_t kFewestGroups = 4;
  constexpr std::size_t kEscapes = 2 * kSwitchingEscapeLength;
  const auto left = static_cast<std::size_t>(end - text);
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
  const __m256i hi =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 32));
  // A closer at k: "?" at k, "=" at k + 1, both within the line.
  const std::uint64_t equals = BytesEqual(lo, hi, '=');
  std::uint64_t closers = BytesEqual(lo, hi, '?') & (equals >> 1);
  if (left < kWindow) {
    closers &= left >= 2 ? (std::uint64_t{1} << (left - 1)) - 1 : 0;
  }
  // The first closer must start a group, after whole groups; and the
  // groups before it hold no "=" but the last one's padding.
  // (No library template here: its copy built with these flags could
  // become the one that other files call.)
  if (closers == 0) {
    return kNotUsual;
  }
  const auto k = static_cast<std::size_t>(__builtin_ctzll(closers));
  if (k % kGroup != 0 || k < kFewestGroups * kGroup) {
    return kNotUsual;
  }
  // The "=" of the last group, as two bits: 0 none, 2 "xyz=" (two bytes
  // kept), 3 "xy==" (one); 1 ("xy=z") and any "=" before it are not the
  // usual word's. No branch that the padding steers.
  const std::uint64_t before = equals & ((std::uint64_t{1} << k) - 1);
  const std::uint64_t last = before >> (k - 2);
  if ((before & ((std::uint64_t{1} << (k - 2)) - 1)) != 0 || last == 1) {
    return kNotUsual;
  }
  const std::size_t padded = static_cast<std::size_t>(last + 1) / 2;
  const std::size_t size = k / kGroup * kGroupBytes - padded;
  if (size % 2 != 0) {
    return kNotUsual;
  }
  // The decoded bytes: twelve from each lane, one after the other; the
  // bytes past them zero, so that every byte read below is defined.
  unsigned char d[96];
  const __m256i low = DecodeLanes(lo);
  const __m256i high = DecodeLanes(hi);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32),
                      _mm256_setzero_si256());
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 64),
                      _mm256_setzero_si256());
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(low));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 12),
                   _mm256_extracti128_si256(low, 1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 24),
                   _mm256_castsi256_si128(high));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 36),
                   _mm256_extracti128_si256(high, 1));
  if (!SwitchesTo(EscapeAt(d), kTwoByteSet) ||
      !SwitchesTo(EscapeAt(d + size - kSwitchingEscapeLength), kOneByteSet)) {
    return kNotUsual;
  }
  // The pairs, at most 39 bytes: one register, or two.
  const std::size_t count = size - kEscapes;
  const __m256i first =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 3));
  const __m256i second =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 35));
  const std::uint64_t inRange =
      (std::uint64_t{InJisRange(second)} << 32) | InJisRange(first);
  const std::uint64_t wanted = (std::uint64_t{1} << count) - 1;
  if ((inRange & wanted) != wanted) {
    return kNotUsual;
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(q),
                      ConvertJisPairsAvx2(first));
  if (count > 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(q + 32),
                        ConvertJisPairsAvx2(second));
  }
  return {text + k + 2, q + count};
}

}  // namespace

const Base64RunDecoderInfo* Avx2Base64RunDecoder() { return &kAvx2; }

UsualWordConverter Avx2UsualWordConverter() { return &ConvertUsualWordAvx2; }

}  // namespace kovrel

#else

namespace kovrel {
const Base64RunDecoderInfo* Avx2Base64RunDecoder() { return nullptr; }
UsualWordConverter Avx2UsualWordConverter() { return nullptr; }
}  // namespace kovrel

#endif
