// The fused pass with AVX2: the walk of fast_lines_walk.h over 64-byte
// blocks (64-bit words) or 32-byte ones (32-bit words), line by line
// through the block loop of fast_lines_vector.h, 32 bytes a step, where
// the walk refuses a block. Only this
// file is compiled with -mavx2 -mpopcnt -mbmi -mpclmul; its kernel runs
// only where the CPU reports them all. The loop uses no PDEP or PEXT, which
// some AVX2 CPUs run in microcode.
#include <cstddef>
#include <cstdint>

#include "convert/fast_lines_kernels.h"
#include "convert/fast_lines_vector.h"
#include "convert/fast_lines_walk.h"
#include "convert/jis_pairs_avx2.h"
#include "convert/line_rules.h"
#include "simd/simd.h"
#include "text/line_end.h"

#if defined(__AVX2__) && defined(__POPCNT__) && defined(__BMI__) && \
    defined(__PCLMUL__)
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
  // Its masks are 32 bits.
  static std::size_t FirstBit(std::uint64_t bits) {
    return static_cast<std::size_t>(
        __builtin_ctz(static_cast<std::uint32_t>(bits)));
  }
};

// --- The store's tables ------------------------------------------------------

// A block's store works on its four groups of 8 bytes, each squeezed and
// then widened by one byte shuffle whose pattern one look-up by 8 bits of
// mask gives.
constexpr std::size_t kGroup = 8;
constexpr unsigned char kZeroByte = 0x80;  // a shuffle index that gives 0

struct StoreTables {
  // By the kept bytes of a group: where each comes from, in order, the rest
  // zeros; `squeezeHigh` for the second group of a 16-byte lane.
  alignas(8) unsigned char squeezeLow[256][kGroup];
  alignas(8) unsigned char squeezeHigh[256][kGroup];
  // By the LFs of a squeezed group, whose CRs sit at bytes 8..15 beside it:
  // each byte in order, a CR before each LF.
  alignas(16) unsigned char withCr[256][2 * kGroup];
};

constexpr StoreTables MakeStoreTables() {
  StoreTables t{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    unsigned squeezed = 0;
    unsigned widened = 0;
    for (unsigned i = 0; i < kGroup; ++i) {
      if ((bits >> i & 1) != 0) {
        t.squeezeLow[bits][squeezed] = static_cast<unsigned char>(i);
        t.squeezeHigh[bits][squeezed] = static_cast<unsigned char>(kGroup + i);
        ++squeezed;
        t.withCr[bits][widened++] = static_cast<unsigned char>(kGroup);
      }
      t.withCr[bits][widened++] = static_cast<unsigned char>(i);
    }
    for (; squeezed < kGroup; ++squeezed) {
      t.squeezeLow[bits][squeezed] = kZeroByte;
      t.squeezeHigh[bits][squeezed] = kZeroByte;
    }
    for (; widened < 2 * kGroup; ++widened) {
      t.withCr[bits][widened] = kZeroByte;
    }
  }
  return t;
}

constexpr StoreTables kStoreTables = MakeStoreTables();

// --- The walk's vocabulary ---------------------------------------------------

// A mask word into the low element of a vector, in one move. GCC's flag that
// has it read the byte constants from memory (convert/CMakeLists.txt) sends
// this move through the stack, a store and a load on the block's longest
// chain of dependent steps (the prefix XOR, the pair masks as bytes).
inline __m128i MaskToVector(std::uint32_t m) {
  __m128i v;
  __asm__("vmovd %1, %0" : "=x"(v) : "r"(m));
  return v;
}
#if defined(__x86_64__)
inline __m128i MaskToVector(std::uint64_t m) {
  __m128i v;
  __asm__("vmovq %1, %0" : "=x"(v) : "r"(m));
  return v;
}
#endif

// What the walk asks of a mask word of 32 or 64 bits (`Width` of them).
template <class Mask, std::size_t Width>
struct MaskBits {
  static_assert(Width == 8 * sizeof(Mask));
  static constexpr bool kLong = Width == 64;

  // A carry-less product with all ones is that XOR in one step.
  static Mask PrefixXor(Mask x) {
    const __m128i ones = _mm_set1_epi8(-1);
    if constexpr (!kLong) {
      return static_cast<Mask>(
          _mm_cvtsi128_si32(_mm_clmulepi64_si128(MaskToVector(x), ones, 0)));
    } else {
#if defined(__x86_64__)
      return static_cast<Mask>(
          _mm_cvtsi128_si64(_mm_clmulepi64_si128(MaskToVector(x), ones, 0)));
#else
      const __m128i product = _mm_clmulepi64_si128(
          _mm_set_epi64x(0, static_cast<long long>(x)), ones, 0);
      return Mask{static_cast<std::uint32_t>(_mm_cvtsi128_si32(product))} |
             Mask{static_cast<std::uint32_t>(_mm_extract_epi32(product, 1))}
                 << 32;
#endif
    }
  }
  static std::size_t Count(Mask m) {
    if constexpr (kLong) {
      return static_cast<std::size_t>(__builtin_popcountll(m));
    } else {
      return static_cast<std::size_t>(__builtin_popcount(m));
    }
  }
  // TZCNT (BMI1) gives the width for 0, with no test and select.
  static std::size_t LowZeros(Mask m) {
    if constexpr (!kLong) {
      return _tzcnt_u32(m);
    } else {
#if defined(__x86_64__)
      return static_cast<std::size_t>(_tzcnt_u64(m));
#else
      const auto low = static_cast<std::uint32_t>(m);
      return low != 0 ? _tzcnt_u32(low)
                      : 32 + _tzcnt_u32(static_cast<std::uint32_t>(m >> 32));
#endif
    }
  }
  static std::size_t LastBit(Mask m) {
    if constexpr (kLong) {
      return Width - 1 - static_cast<std::size_t>(__builtin_clzll(m));
    } else {
      return Width - 1 - static_cast<std::size_t>(__builtin_clz(m));
    }
  }
};

struct Avx2Walk : MaskBits<std::uint32_t, 32> {
  using Block = __m256i;
  using Mask = std::uint32_t;
  using LineOps = Avx2;
  static constexpr std::size_t kWidth = 32;
  // Four 16-byte stores, each where the one before ends: the last starts at
  // most 48 bytes on (three groups of at most 16) and writes 16.
  static constexpr std::size_t kStoreReach = 4 * 2 * kGroup;

  static Block Load(const unsigned char* p) { return Avx2::Load(p); }
  using Match = __m256i;  // all ones in each byte that matches
  static Match Is(Block b, unsigned char c) {
    return _mm256_cmpeq_epi8(b, _mm256_set1_epi8(static_cast<char>(c)));
  }
  static Match And(Match a, Match b) { return _mm256_and_si256(a, b); }
  static Match Or(Match a, Match b) { return _mm256_or_si256(a, b); }
  static Match None() { return _mm256_setzero_si256(); }
  static Block Zero() { return _mm256_setzero_si256(); }
  static Mask Bits(Match m) {
    return static_cast<Mask>(_mm256_movemask_epi8(m));
  }
  static Mask OutsideJis(Block b) {
    // Moved so that the range starts at -128, a signed compare tells it.
    const Block moved = _mm256_add_epi8(
        b, _mm256_set1_epi8(static_cast<char>(0x80 - kJisFirstByte)));
    return ~Bits(
        _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(
                              -128 + (kJisLastByte - kJisFirstByte + 1))),
                          moved));
  }
  // Each bit of `m` as a byte of all ones or zeros: byte k of the mask to
  // bytes 8k..8k+7, then each byte's own bit.
  static Block BytesOf(Mask m) {
    return EachBit(_mm256_shuffle_epi8(
        _mm256_broadcastd_epi32(MaskToVector(m)),
        _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2,
                         2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3)));
  }
  // Byte i of `spread`, a byte of a mask, all ones where its bit i % 8 is
  // set.
  static Block EachBit(Block spread) {
    const Block bit = _mm256_set1_epi64x(0x8040201008040201ll);
    return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
  }
  // The same for the mask in each 64-bit element of `broadcast`: its
  // bytes 0..3 (`high` false) or 4..7.
  static Block BytesOfSpread(Block broadcast, bool high) {
    const Block spread = _mm256_shuffle_epi8(
        broadcast,
        high
            ? _mm256_setr_epi8(4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5,
                               6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7)
            : _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                               2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
    return EachBit(spread);
  }

  // Byte i: byte i - 1 of b; byte 0: the last of `before`.
  static Block Preceding(Block b, Block before) {
    return _mm256_alignr_epi8(b, _mm256_permute2x128_si256(before, b, 0x21),
                              15);
  }

  // Written out rather than through ConvertPairsAt: that call changes how
  // GCC allocates the 32-bit build's registers in the walk, which then runs
  // about 5 % slower under wine (the same instructions otherwise).
  static Block ConvertPairs(Block b, Block before, Mask firsts, Mask pairs) {
    // Bit 0 of each byte before moved to its top bit, which alone a blend
    // reads: a 16-bit shift by 7 moves both bytes' bit 0.
    const Block afterOdd = _mm256_slli_epi16(Preceding(b, before), 7);
    const Block v =
        _mm256_blendv_epi8(b, JisTrailsAvx2(b, afterOdd), BytesOf(pairs));
    return _mm256_blendv_epi8(v, JisLeadsAvx2(b), BytesOf(firsts));
  }
  // The same with `firsts` and `pairs` as bytes of all ones.
  static Block ConvertPairsAt(Block b, Block before, Block firsts,
                              Block pairs) {
    // Bit 0 of each byte before moved to its top bit, which alone a blend
    // reads: a 16-bit shift by 7 moves both bytes' bit 0.
    const Block afterOdd = _mm256_slli_epi16(Preceding(b, before), 7);
    const Block v = _mm256_blendv_epi8(b, JisTrailsAvx2(b, afterOdd), pairs);
    return _mm256_blendv_epi8(v, JisLeadsAvx2(b), firsts);
  }

  static Block SetLineFeeds(Block v, Mask where) {
    return _mm256_blendv_epi8(v, _mm256_set1_epi8(kLineFeed), BytesOf(where));
  }

  // Byte `g` of `m`: the bits of group g.
  static unsigned GroupOf(Mask m, unsigned g) {
    return (m >> (kGroup * g)) & 0xFF;
  }

  // The masks a store's places are counted from. With 64-bit words
  // `kept` and `ends` sit side by side in one, and one count takes the
  // bytes of both; with 32-bit words that would be two counts and more.
  static constexpr bool kSideBySide = sizeof(std::size_t) >= 8;
  struct Output {
    std::uint64_t both;  // kept, and with kSideBySide ends above it
    Mask ends;           // without kSideBySide
  };
  static Output OutputOf(Mask kept, Mask ends) {
    if constexpr (kSideBySide) {
      return {std::uint64_t{kept} | std::uint64_t{ends} << kWidth, 0};
    } else {
      return {kept, ends};
    }
  }

  // The bytes of `kept` and of `ends` up to (not with) group `g`, together;
  // g = 4: all of them.
  static std::size_t OutputBefore(Output o, unsigned g) {
    const std::uint64_t below = (std::uint64_t{1} << (kGroup * g)) - 1;
    if constexpr (kSideBySide) {
      return static_cast<std::size_t>(
          __builtin_popcountll(o.both & (below | below << kWidth)));
    } else {
      return Count(static_cast<Mask>(o.both & below)) +
             Count(o.ends & static_cast<Mask>(below));
    }
  }

  // Squeezes each group of 8 bytes to its kept ones, then widens it with a
  // CR before each LF (found again in `lineFeeds` squeezed the same way:
  // the line ends, as escapes and the CR of a CR LF hold none, and neither
  // do the pairs), each group one 16-byte store
  // where the one before ends. Where each store goes comes from `kept` and
  // `ends`, known before the shuffles, not from the LFs found after them.
  //
  //   group 0 of v   a b E $ B $ " \n   (E an ESC; $" a converted pair)
  //   kept           1 1 . . . 1 1 1    squeezeLow[kept]: 0 1 5 6 7 z z z
  //   squeezed       a b $ " \n 0 0 0   (z: a zero, never an LF)
  //   beside CRs     a b $ " \n 0 0 0 \r \r \r \r \r \r \r \r
  //   widened        a b $ " \r \n      withCr[lf]: 0 1 2 3 8 4 z ...
  //   6 bytes count; the next group's store writes over the rest.
  static unsigned char* StoreWithCr(Block v, Block lineFeeds, Mask kept,
                                    Mask ends, unsigned char* q) {
    const Output output = OutputOf(kept, ends);
    const Block pattern = SqueezePattern(kept);
    const Block squeezed = _mm256_shuffle_epi8(v, pattern);
    // The LFs found in the input's bytes squeezed alike, not in v: the
    // widen rows then wait on the classification, not on the pairs.
    const Mask lf =
        Bits(Is(_mm256_shuffle_epi8(lineFeeds, pattern), kLineFeed));
    const Block crs = _mm256_set1_epi8(kCarriageReturn);
    // Where the row of each group's LFs starts in withCr: each byte of lf
    // times a row's 16 bytes. With 64-bit words, in two shifts: groups 0
    // and 2 (each lane's first) in the 16-bit halves of one word, 1 and 3
    // in another (with 32-bit words, no faster).
    static_assert(sizeof(kStoreTables.withCr[0]) == 16);
    std::size_t rows[4];
    if constexpr (kSideBySide) {
      const std::uint32_t firstRows = (std::uint32_t{lf} << 4) & 0x0FF00FF0u;
      const std::uint32_t secondRows = (std::uint32_t{lf} >> 4) & 0x0FF00FF0u;
      rows[0] = firstRows & 0xFFFF;
      rows[1] = secondRows & 0xFFFF;
      rows[2] = firstRows >> 16;
      rows[3] = secondRows >> 16;
    } else {
      for (unsigned g = 0; g < 4; ++g) {
        rows[g] = std::size_t{GroupOf(lf, g)} * 16;
      }
    }
    const auto widen = [](Block groups, std::size_t row0, std::size_t row1) {
      const auto* const table =
          reinterpret_cast<const unsigned char*>(kStoreTables.withCr);
      const Block pattern = _mm256_inserti128_si256(
          _mm256_castsi128_si256(
              _mm_load_si128(reinterpret_cast<const __m128i*>(table + row0))),
          _mm_load_si128(reinterpret_cast<const __m128i*>(table + row1)), 1);
      return _mm256_shuffle_epi8(groups, pattern);
    };
    // Groups 0 and 2 (each lane's first), 1 and 3 (each lane's second).
    const Block first =
        widen(_mm256_unpacklo_epi64(squeezed, crs), rows[0], rows[2]);
    const Block second =
        widen(_mm256_unpackhi_epi64(squeezed, crs), rows[1], rows[3]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q),
                     _mm256_castsi256_si128(first));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + OutputBefore(output, 1)),
                     _mm256_castsi256_si128(second));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + OutputBefore(output, 2)),
                     _mm256_extracti128_si256(first, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + OutputBefore(output, 3)),
                     _mm256_extracti128_si256(second, 1));
    return q + OutputBefore(output, 4);
  }

  // Each group of 8 bytes of v squeezed to its kept ones, at the start of
  // its 8 bytes, the rest zeros.
  static Block Squeeze(Block v, Mask kept) {
    return _mm256_shuffle_epi8(v, SqueezePattern(kept));
  }
  // The shuffle pattern of that squeeze.
  static Block SqueezePattern(Mask kept) {
    const __m128i lane0 = _mm_castpd_si128(_mm_loadh_pd(
        _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(
            kStoreTables.squeezeLow[GroupOf(kept, 0)]))),
        reinterpret_cast<const double*>(
            kStoreTables.squeezeHigh[GroupOf(kept, 1)])));
    const __m128i lane1 = _mm_castpd_si128(_mm_loadh_pd(
        _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(
            kStoreTables.squeezeLow[GroupOf(kept, 2)]))),
        reinterpret_cast<const double*>(
            kStoreTables.squeezeHigh[GroupOf(kept, 3)])));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lane0), lane1, 1);
  }

  // Not in this walk: in either program its blocks of LF lines lose more
  // to the test than its CR LF ones gain (doc/speed.md).
  static constexpr bool kKeepsCrOfCrLf = false;
  // Each squeezed group an 8-byte store where the one before ends.
  static unsigned char* StoreKept(Block v, Mask kept, unsigned char* q) {
    // As doubles: GCC splits a 32-bit build's 8-byte integer store in two.
    const __m256d squeezed = _mm256_castsi256_pd(Squeeze(v, kept));
    const __m128d lane0 = _mm256_castpd256_pd128(squeezed);
    const __m128d lane1 = _mm256_extractf128_pd(squeezed, 1);
    _mm_storel_pd(reinterpret_cast<double*>(q), lane0);
    _mm_storeh_pd(reinterpret_cast<double*>(q + Count(kept & 0xFFu)), lane0);
    _mm_storel_pd(reinterpret_cast<double*>(q + Count(kept & 0xFFFFu)), lane1);
    _mm_storeh_pd(reinterpret_cast<double*>(q + Count(kept & 0xFFFFFFu)),
                  lane1);
    return q + Count(kept);
  }
};

// The same on 64-byte blocks, two registers each, for 64-bit words: the
// walk's work on masks is as much for 64 bytes as for 32.
struct Avx2WideWalk : MaskBits<std::uint64_t, 64> {
  struct Block {
    __m256i low;
    __m256i high;
  };
  using Mask = std::uint64_t;
  using LineOps = Avx2;
  using Match = Block;
  using Half = Avx2Walk;
  static constexpr std::size_t kWidth = 2 * Half::kWidth;
  // The high half's stores start where the low half's output ends, at
  // most twice its width on.
  static constexpr std::size_t kStoreReach =
      2 * Half::kWidth + Half::kStoreReach;

  static Mask Join(Half::Mask low, Half::Mask high) {
    return Mask{low} | Mask{high} << Half::kWidth;
  }
  static Half::Mask Low(Mask m) { return static_cast<Half::Mask>(m); }
  static Half::Mask High(Mask m) {
    return static_cast<Half::Mask>(m >> Half::kWidth);
  }

  static Block Load(const unsigned char* p) {
    return {Half::Load(p), Half::Load(p + Half::kWidth)};
  }
  static Match Is(Block b, unsigned char c) {
    return {Half::Is(b.low, c), Half::Is(b.high, c)};
  }
  static Match And(Match a, Match b) {
    return {Half::And(a.low, b.low), Half::And(a.high, b.high)};
  }
  static Match Or(Match a, Match b) {
    return {Half::Or(a.low, b.low), Half::Or(a.high, b.high)};
  }
  static Match None() { return {Half::None(), Half::None()}; }
  static Block Zero() { return {Half::Zero(), Half::Zero()}; }
  static Mask Bits(Match m) {
    return Join(Half::Bits(m.low), Half::Bits(m.high));
  }
  static Mask OutsideJis(Block b) {
    return Join(Half::OutsideJis(b.low), Half::OutsideJis(b.high));
  }
  static Block ConvertPairs(Block b, Block before, Mask firsts, Mask pairs) {
    if constexpr (Half::kSideBySide) {
      // Each mask broadcast once for both halves.
      const __m256i f = _mm256_broadcastq_epi64(MaskToVector(firsts));
      const __m256i s = _mm256_broadcastq_epi64(MaskToVector(pairs));
      return {Half::ConvertPairsAt(b.low, before.high,
                                   Half::BytesOfSpread(f, false),
                                   Half::BytesOfSpread(s, false)),
              Half::ConvertPairsAt(b.high, b.low, Half::BytesOfSpread(f, true),
                                   Half::BytesOfSpread(s, true))};
    } else {
      // With 32-bit words a 64-bit mask is two words anyway.
      return {Half::ConvertPairs(b.low, before.high, Low(firsts), Low(pairs)),
              Half::ConvertPairs(b.high, b.low, High(firsts), High(pairs))};
    }
  }
  static Block SetLineFeeds(Block v, Mask where) {
    return {Half::SetLineFeeds(v.low, Low(where)),
            Half::SetLineFeeds(v.high, High(where))};
  }
  static unsigned char* StoreWithCr(Block v, Block lineFeeds, Mask kept,
                                    Mask ends, unsigned char* q) {
    q = Half::StoreWithCr(v.low, lineFeeds.low, Low(kept), Low(ends), q);
    return Half::StoreWithCr(v.high, lineFeeds.high, High(kept), High(ends), q);
  }
  static constexpr bool kKeepsCrOfCrLf = true;
  static unsigned char* StoreKept(Block v, Mask kept, unsigned char* q) {
    q = Half::StoreKept(v.low, Low(kept), q);
    return Half::StoreKept(v.high, High(kept), q);
  }
};

FastLinesResult ConvertAvx2Lines32(const unsigned char* in, std::size_t size,
                                   unsigned char* out, std::size_t capacity,
                                   std::int32_t& kanjiMode) {
  return LineWalk<Avx2Walk>::Run(in, size, out, capacity, kanjiMode);
}

FastLinesResult ConvertAvx2Lines64(const unsigned char* in, std::size_t size,
                                   unsigned char* out, std::size_t capacity,
                                   std::int32_t& kanjiMode) {
  return LineWalk<Avx2WideWalk>::Run(in, size, out, capacity, kanjiMode);
}

// Each build's words take the masks of one width in one register: 64-byte
// blocks for 64-bit words, 32-byte ones for 32-bit words.
#if defined(__x86_64__)
constexpr FastLinesKernelInfo kAvx2{"avx2", &ConvertAvx2Lines64};
constexpr FastLinesKernelInfo kAvx2OtherWidth{"avx2-32", &ConvertAvx2Lines32};
#else
constexpr FastLinesKernelInfo kAvx2{"avx2", &ConvertAvx2Lines32};
constexpr FastLinesKernelInfo kAvx2OtherWidth{"avx2-64", &ConvertAvx2Lines64};
#endif

}  // namespace

const FastLinesKernelInfo* Avx2FastLinesKernel() { return &kAvx2; }
const FastLinesKernelInfo* Avx2OtherWidthFastLinesKernel() {
  return &kAvx2OtherWidth;
}

}  // namespace kovrel

#else

namespace kovrel {
const FastLinesKernelInfo* Avx2FastLinesKernel() { return nullptr; }
const FastLinesKernelInfo* Avx2OtherWidthFastLinesKernel() { return nullptr; }
}  // namespace kovrel

#endif
