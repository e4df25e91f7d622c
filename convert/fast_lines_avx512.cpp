// The fused pass, 64 bytes at a time with AVX-512 (F, BW, VBMI2; with BMI2
// and PCLMUL, which such CPUs have). Only this file is compiled with those
// flags; its kernel runs only where the CPU reports them.
#include <cstddef>
#include <cstdint>

#include "convert/fast_lines_kernels.h"
#include "convert/fast_lines_vector.h"
#include "convert/line_rules.h"
#include "simd/simd.h"

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VBMI2__) && \
    defined(__BMI2__)
#include <immintrin.h>

namespace kovrel {
namespace {

struct Avx512 {
  using Block = __m512i;
  static constexpr std::size_t kWidth = 64;

  static Block Load(const unsigned char* p) { return _mm512_loadu_si512(p); }
  static void Store(unsigned char* q, Block b) { _mm512_storeu_si512(q, b); }
  static std::uint64_t Equal(Block b, unsigned char c) {
    return _mm512_cmpeq_epi8_mask(b, _mm512_set1_epi8(static_cast<char>(c)));
  }
  static std::uint64_t OutsideJis(Block b) {
    // Bytes 0x21..0x7E are those that 0x21 below are less than 0x5E.
    return _mm512_cmpge_epu8_mask(_mm512_sub_epi8(b, _mm512_set1_epi8(0x21)),
                                  _mm512_set1_epi8(0x5E));
  }
  // Each 16-bit lane a pair: its first byte a lead, its second a trail.
  static Block ConvertPairs(Block b);
};

using Pass = FusedPass<Avx512>;
using Mask = std::uint64_t;

constexpr Mask kEvenBytes = 0x5555555555555555ull;

// Bit i: the XOR of bits 0..i.
Mask PrefixXor(Mask x) {
#if defined(__x86_64__)
  // A carry-less product with all ones is that XOR in one step.
  const __m128i product = _mm_clmulepi64_si128(
      _mm_cvtsi64_si128(static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
  return static_cast<Mask>(_mm_cvtsi128_si64(product));
#else
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
#endif
}

// Every byte of `b` converted as the first byte of a pair.
__m512i Leads(__m512i b) {
  const __m512i half = _mm512_and_si512(
      _mm512_srli_epi16(_mm512_sub_epi8(b, _mm512_set1_epi8(0x21)), 1),
      _mm512_set1_epi8(0x7F));
  const __m512i lead =
      _mm512_add_epi8(half, _mm512_set1_epi8(static_cast<char>(0x81)));
  return _mm512_mask_add_epi8(
      lead,
      _mm512_cmpgt_epu8_mask(lead, _mm512_set1_epi8(static_cast<char>(0x9F))),
      lead, _mm512_set1_epi8(0x40));
}

// Every byte of `b` converted as the second byte of a pair whose first
// byte is odd where `oddFirst` has its bit, even elsewhere.
__m512i Trails(__m512i b, Mask oddFirst) {
  const __m512i afterEven = _mm512_add_epi8(b, _mm512_set1_epi8(0x7E));
  __m512i afterOdd = _mm512_add_epi8(b, _mm512_set1_epi8(0x1F));
  afterOdd = _mm512_mask_add_epi8(
      afterOdd, _mm512_cmpgt_epu8_mask(b, _mm512_set1_epi8(0x5F)), afterOdd,
      _mm512_set1_epi8(1));
  return _mm512_mask_blend_epi8(oddFirst, afterEven, afterOdd);
}

Avx512::Block Avx512::ConvertPairs(Block b) {
  const Mask oddLeads =
      _mm512_test_epi8_mask(b, _mm512_set1_epi8(1)) & kEvenBytes;
  const __m512i leads = _mm512_mask_mov_epi8(b, kEvenBytes, Leads(b));
  return _mm512_mask_mov_epi8(leads, ~kEvenBytes, Trails(b, oddLeads << 1));
}

// The bytes of `text2` (two-byte text) that start a pair. A carry from the
// start of each run at an even offset clears it; a run whose second byte
// opens the block (`pairCarry`) starts at an odd one.
Mask Firsts(Mask text2, Mask pairCarry) {
  const Mask runStarts = text2 & ~((text2 << 1) | pairCarry);
  const Mask evenRuns = text2 & ~(text2 + (runStarts & kEvenBytes));
  return (evenRuns & kEvenBytes) | (text2 & ~evenRuns & ~kEvenBytes);
}

// Bit deposit and extract on 64 bits, in two halves on a 32-bit system.
Mask Deposit(Mask bits, Mask where) {
#if defined(__x86_64__)
  return _pdep_u64(bits, where);
#else
  const auto low = static_cast<std::uint32_t>(where);
  const auto high = static_cast<std::uint32_t>(where >> 32);
  return Mask{_pdep_u32(static_cast<std::uint32_t>(bits >> __builtin_popcount(low)),
                        high)}
             << 32 |
         _pdep_u32(static_cast<std::uint32_t>(bits), low);
#endif
}

Mask Extract(Mask bits, Mask where) {
#if defined(__x86_64__)
  return _pext_u64(bits, where);
#else
  const auto low = static_cast<std::uint32_t>(where);
  return Mask{_pext_u32(static_cast<std::uint32_t>(bits >> 32),
                        static_cast<std::uint32_t>(where >> 32))}
             << __builtin_popcount(low) |
         _pext_u32(static_cast<std::uint32_t>(bits), low);
#endif
}

// Stores the `kept` bytes of `v` (at most 32 of them) at `q` with a CR
// before each of their LFs (`lf`, a subset of `kept`); returns the end.
unsigned char* StoreWithCr(__m512i v, Mask kept, Mask lf, unsigned char* q) {
  constexpr Mask kOddSlots = ~kEvenBytes;
  const __m512i squeezed = _mm512_maskz_compress_epi8(kept, v);
  const auto count = static_cast<unsigned>(__builtin_popcountll(kept));
  // Each kept byte j has slots 2j (its CR, if it is an LF) and 2j + 1 (the
  // byte); the slots in use, in order, give where the bytes go.
  const Mask used = Deposit(Extract(lf, kept), kEvenBytes) |
                    Deposit(Pass::Below(count), kOddSlots);
  const Mask bytes = Extract(kOddSlots, used);
  Avx512::Store(q, _mm512_mask_expand_epi8(_mm512_set1_epi8('\r'), bytes,
                                           squeezed));
  return q + count + __builtin_popcountll(lf);
}

// Walks the input 64 bytes at a time whatever the lines, so that the next
// block's address never waits for this one's text, and nothing branches on
// the text but the rare cases: which set each byte is in comes from a
// prefix XOR of the escapes, which bytes start a pair from a carry through
// each two-byte run, the escapes and the CR of each CR LF go in a compress,
// and each line end gets its CR in an expand (a lone CR or a NUL first
// becomes an LF). What is carried into the next block: the set, the bytes
// of an escape cut by the block's end, and a pair cut by it. Each block
// ends with the lines that end in it taken.
//
// A block with anything else in it (a line to decline, escapes that do not
// alternate between the sets, a line that starts like the Subject header),
// the end of the input and the end of the room go line by line through the
// block loop, which decides exactly; then the walk starts again. Returning
// to the driver there instead would leave the lines before a declined one
// in its block to the line loop: on real mail, where every message has
// such blocks in its header, the program then spent about 1.7 times the
// user time (130 ms against 75 ms on 100 MB).
FastLinesResult ConvertAvx512Lines(const unsigned char* in, std::size_t size,
                                   unsigned char* out, std::size_t capacity,
                                   std::int32_t& kanjiMode) {
  // Room for the longest line and the stores of a block past its output.
  constexpr std::size_t kRoom = kFastLinesMaxLine + 2 + kFastLinesWriteSlack + 128;
  // The walk knows the two sets only; a line loop carries any other value
  // unchanged through lines without escapes, as the block loop does.
  if (kanjiMode != kOneByteSet && kanjiMode != kTwoByteSet) {
    return Pass::Run(in, size, out, capacity, kanjiMode);
  }
  FastLinesResult done{0, 0};  // the lines taken so far
  std::int32_t doneMode = kanjiMode;
  for (;;) {
    std::size_t at = done.consumed;
    unsigned char* q = out + done.written;
    // All ones in the two-byte set: the set never decides a branch.
    Mask mode = doneMode == kTwoByteSet ? ~Mask{0} : Mask{0};
    Mask escapeCarry = 0;  // bytes 0 and 1 of the block ending an escape
    Mask pairCarry = 0;    // bit 0: byte 0 is the second byte of a pair
    Mask oddCarry = 0;     // bit 0: the byte before the block is odd
    std::size_t resume = size;  // where the block walk may start again
    while (size - at > 64) {
      if (capacity - static_cast<std::size_t>(q - out) < kRoom) {
        break;
      }
      const unsigned char* const p = in + at;
      const __m512i b = Avx512::Load(p);
      const __m512i b1 = Avx512::Load(p + 1);
      const __m512i b2 = Avx512::Load(p + 2);
      // Every line end becomes CR LF: an LF gets a CR before it, a lone CR
      // or a NUL becomes an LF and gets one too, and the CR of a CR LF is
      // left out like an escape, so that its LF gets one.
      // A branch, not a select: in a file of LF lines it is never taken, in
      // one of CR LF lines always, and LF lines then run at their old speed.
      const Mask lf = Avx512::Equal(b, '\n');
      const Mask otherEnds = Avx512::Equal(b, '\r') | Avx512::Equal(b, 0);
      Mask ends = lf;
      Mask crOfCrLf = 0;
      if (otherEnds != 0) {
        crOfCrLf = Avx512::Equal(b, '\r') & Avx512::Equal(b1, '\n');
        ends = lf | (otherEnds & ~crOfCrLf);
      }
      const Mask esc = Avx512::Equal(b, kEsc);
      Mask toTwo = 0;
      Mask toOne = 0;
      for (const SwitchingEscape& e : kSwitchingEscapes) {
        const Mask here = Avx512::Equal(b1, e.kind) & Avx512::Equal(b2, e.final);
        if (SetOfTakenEscape(e.kind, e.final) == kTwoByteSet) {
          toTwo |= here;
        } else if (SetOfTakenEscape(e.kind, e.final) == kOneByteSet) {
          toOne |= here;
        }
      }
      toTwo &= esc;
      toOne &= esc;
      const Mask starts = toTwo | toOne;
      const Mask inTwo = PrefixXor(starts) ^ mode;
      const Mask escapes = esc | esc << 1 | esc << 2 | escapeCarry;
      const Mask text2 = inTwo & ~escapes & ~ends & ~crOfCrLf;
      // Worked out for both values of the carry, so that only a select
      // waits for the block before.
      const Mask firsts = pairCarry != 0 ? Firsts(text2, 1) : Firsts(text2, 0);
      const Mask seconds = text2 & ~firsts;
      const Mask lineStarts = ends << 1 | Mask{at == done.consumed};
      const std::size_t firstLength =
          at + (ends != 0 ? Pass::FirstBit(ends) : 64) - done.consumed;
      const Mask refused =
          (Avx512::Equal(b, '=') & Avx512::Equal(b1, '?')) |
          (esc & ~starts) | (toTwo & ~inTwo) | (toOne & inTwo) |
          ((firsts << 1) & ~text2) | (pairCarry & ~text2) |
          (Avx512::OutsideJis(b) & text2) |
          (lineStarts & Avx512::Equal(b, kSubjectHeader[0]) &
           Avx512::Equal(b1, kSubjectHeader[1]) &
           Avx512::Equal(b2, kSubjectHeader[2]));
      if (refused != 0 || firstLength >= kFastLinesMaxLine) {
        resume = at + 64;
        break;
      }
      const Mask odd = _mm512_test_epi8_mask(b, _mm512_set1_epi8(1));
      __m512i v = _mm512_mask_mov_epi8(b, firsts, Leads(b));
      v = _mm512_mask_mov_epi8(v, seconds, Trails(b, odd << 1 | oddCarry));
      v = _mm512_mask_mov_epi8(v, ends & ~lf, _mm512_set1_epi8('\n'));
      const Mask kept = ~escapes & ~crOfCrLf;
      unsigned char* const blockOut = q;
      constexpr Mask kLow = 0xFFFFFFFFull;
      q = StoreWithCr(v, kept & kLow, ends & kLow, q);
      q = StoreWithCr(v, kept & ~kLow, ends & ~kLow, q);
      if (ends != 0) {
        const std::size_t last = 63 - static_cast<std::size_t>(__builtin_clzll(ends));
        const Mask through = Pass::Below(last + 1);
        done.consumed = at + last + 1;
        done.written = static_cast<std::size_t>(blockOut - out) +
                       static_cast<std::size_t>(__builtin_popcountll(kept & through) +
                                                __builtin_popcountll(ends));
        doneMode = ((inTwo >> last) & 1) != 0 ? kTwoByteSet : kOneByteSet;
      }
      mode = Mask{0} - (inTwo >> 63);
      escapeCarry = (((esc >> 62) | (esc >> 63)) & 1) | ((esc >> 63) << 1);
      pairCarry = firsts >> 63;
      oddCarry = odd >> 63;
      at += 64;
    }
    // Line by line from the last line taken, past the block that stopped
    // the walk; then the walk again.
    do {
      if (done.consumed >= size ||
          !Pass::TakeLine(in, size, out, capacity, done, doneMode)) {
        kanjiMode = doneMode;
        return done;
      }
    } while (done.consumed < resume);
  }
}

constexpr FastLinesKernelInfo kAvx512{"avx512", &ConvertAvx512Lines};

}  // namespace

const FastLinesKernelInfo* Avx512FastLinesKernel() { return &kAvx512; }

}  // namespace kovrel

#else

namespace kovrel {
const FastLinesKernelInfo* Avx512FastLinesKernel() { return nullptr; }
}  // namespace kovrel

#endif
