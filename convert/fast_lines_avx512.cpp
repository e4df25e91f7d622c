// The fused pass, 64 bytes at a time with AVX-512 (F, BW, VBMI2; with BMI2
// and PCLMUL, which such CPUs have). Only this file is compiled with those
// flags; its kernel runs only where the CPU reports them.
#include <cstddef>
#include <cstdint>

#include "convert/fast_lines_kernels.h"
#include "convert/fast_lines_vector.h"
#include "convert/jis_pairs_avx512.h"
#include "convert/line_rules.h"
#include "simd/simd.h"
#include "text/line_end.h"

#if defined(__AVX512F__) && defined(__AVX512BW__) && \
    defined(__AVX512VBMI2__) && defined(__BMI2__)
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
    // The bytes of the JIS range are those that kJisFirstByte below are
    // less than the range's size.
    return _mm512_cmpge_epu8_mask(
        _mm512_sub_epi8(b, _mm512_set1_epi8(kJisFirstByte)),
        _mm512_set1_epi8(kJisLastByte - kJisFirstByte + 1));
  }
  // Each 16-bit lane a pair: its first byte a lead, its second a trail.
  static Block ConvertPairs(Block b) { return ConvertJisPairsAvx512(b); }
};

using Pass = FusedPass<Avx512>;
// Bit i of a mask stands for byte i of a block. In the diagrams below byte
// 0 is on the left.
using Mask = std::uint64_t;

constexpr Mask kEvenBytes = kAvx512EvenBytes;

// --- The margins the walk keeps ----------------------------------------------

// A block of the walk: one register, whose bytes are the bits of a Mask.
constexpr std::size_t kBlock = Avx512::kWidth;
static_assert(kBlock == 64, "a block's bytes are the 64 bits of a Mask");

// The walk reads each block from its first, second and third byte (b, b1,
// b2): the two bytes after an ESC, and those after a line start.
constexpr std::size_t kBytesReadPastBlock = 2;
static_assert(kSwitchingEscapeLength == 1 + kBytesReadPastBlock,
              "the walk tells an escape by ESC, b1 and b2, leaves out ESC "
              "and the two bytes after it, and carries those of an ESC at "
              "byte 62 or 63 into the next block");
constexpr std::size_t kSubjectTestLength = 1 + kBytesReadPastBlock;
static_assert(kSubjectHeaderLength >= kSubjectTestLength,
              "the walk refuses each line that starts with the header's "
              "first kSubjectTestLength bytes, and so every line that "
              "starts with the header");

// A block is walked only with this many bytes of the input after it: the
// byte after a CR at its end decides whether that CR is a line end. The
// lines that end in the last bytes of the input go line by line.
constexpr std::size_t kInputPastBlock = 1;
static_assert(kBytesReadPastBlock <= kInputPastBlock + kFastLinesReadSlack,
              "the loads past a block stay within the read slack");

// A block writes at most two registers: each half of it, 32 bytes with a
// CR before each, is one store of a whole register.
constexpr std::size_t kBlockStores = 2 * kBlock;
// The room a block needs past its output: the line still open when it
// starts (begun in the blocks before, its output so far at most its
// length) may be the longest a kernel takes, which needs its length, CR LF
// and the write slack; and the block's own stores.
constexpr std::size_t kRoom =
    kFastLinesMaxLine + 2 + kFastLinesWriteSlack + kBlockStores;
static_assert(kRoom >= kFastLinesMaxLine + 2 + kFastLinesWriteSlack,
              "room for the line open when a block starts");
static_assert(kRoom >= kBlockStores + kFastLinesWriteSlack,
              "room for the block's stores, and for each line that starts "
              "and ends within it");
// A line that starts in a block and ends in it is shorter than a block, so
// only the first line that ends in a block can be too long.
static_assert(kBlock < kFastLinesMaxLine,
              "only the first line of a block needs its length tested");

// --- Bit arithmetic ----------------------------------------------------------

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

// Bit deposit and extract on 64 bits, in two halves on a 32-bit system.
Mask Deposit(Mask bits, Mask where) {
#if defined(__x86_64__)
  return _pdep_u64(bits, where);
#else
  const auto low = static_cast<std::uint32_t>(where);
  const auto high = static_cast<std::uint32_t>(where >> 32);
  return Mask{_pdep_u32(
             static_cast<std::uint32_t>(bits >> __builtin_popcount(low)), high)}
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

// --- What a block reads and hands on -----------------------------------------

// The block at p, and the same from its second and its third byte.
struct Window {
  __m512i b;
  __m512i b1;
  __m512i b2;
};

// What a block hands to the next, in the next block's bits.
struct Carry {
  Mask set = 0;     // all ones while the two-byte set is in force
  Mask escape = 0;  // bytes 0 and 1 that end an escape begun before
  Mask pair = 0;    // bit 0: byte 0 is the second byte of a pair
  Mask odd = 0;     // bit 0: the byte before the block is odd
};

// One block's bytes, classified.
struct Bytes {
  Mask lf;          // LF
  Mask ends;        // line ends as ReadLine ends lines (of a CR LF, the LF)
  Mask crOfCrLf;    // the CR of each CR LF
  Mask esc;         // ESC
  Mask toTwo;       // ESC of a taken escape to the two-byte set
  Mask toOne;       // ESC of a taken escape to the one-byte set
  Mask inTwo;       // in the two-byte set (an escape in the set it selects)
  Mask escapes;     // every byte of an escape, those begun before too
  Mask kept;        // what reaches the output: not escapes, not CR of CR LF
  Mask text2;       // two-byte text
  Mask firsts;      // the first byte of each pair of two-byte text
  Mask odd;         // bytes with bit 0 set (a trail depends on its lead's)
  Mask lineStarts;  // the first byte of each line
};

// --- Step 1: classify the block's bytes --------------------------------------

// The bytes of `text2` that start a pair. A carry from the start of each
// run at an even byte clears it; a run whose second byte opens the block
// (`pairCarry`) starts at an odd one.
//
//   byte               0123456789abcdef
//   text2              .1111.111111....
//   runStarts          .1....1.........
//   text2 + even ones  .1111.......1...   the carry clears each even run
//   evenRuns           ......111111....
//   firsts             .1.1..1.1.1.....   even bytes there, odd ones elsewhere
Mask Firsts(Mask text2, Mask pairCarry) {
  const Mask runStarts = text2 & ~((text2 << 1) | pairCarry);
  const Mask evenRuns = text2 & ~(text2 + (runStarts & kEvenBytes));
  return (evenRuns & kEvenBytes) | (text2 & ~evenRuns & ~kEvenBytes);
}

// Every line end becomes CR LF: an LF gets a CR before it, a lone CR or a
// NUL becomes an LF and gets one too, and the CR of a CR LF is left out
// like an escape, so that its LF gets one.
void ClassifyLineEnds(const Window& w, Bytes& x) {
  x.lf = Avx512::Equal(w.b, kLineFeed);
  x.ends = x.lf;
  x.crOfCrLf = 0;
  // A branch, not a select: in a file of LF lines it is never taken, in
  // one of CR LF lines always, and LF lines then run at their old speed.
  const Mask otherEnds =
      Avx512::Equal(w.b, kCarriageReturn) | Avx512::Equal(w.b, kNul);
  if (otherEnds != 0) {
    x.crOfCrLf =
        Avx512::Equal(w.b, kCarriageReturn) & Avx512::Equal(w.b1, kLineFeed);
    x.ends = x.lf | (otherEnds & ~x.crOfCrLf);
  }
}

// The ESC of each escape of kSwitchingEscapes that a kernel takes, by the
// set it selects.
void ClassifyEscapes(const Window& w, Bytes& x) {
  x.esc = Avx512::Equal(w.b, kEsc);
  x.toTwo = 0;
  x.toOne = 0;
  for (const SwitchingEscape& e : kSwitchingEscapes) {
    const Mask here =
        Avx512::Equal(w.b1, e.kind) & Avx512::Equal(w.b2, e.final);
    if (SetOfTakenEscape(e.kind, e.final) == kTwoByteSet) {
      x.toTwo |= here;
    } else if (SetOfTakenEscape(e.kind, e.final) == kOneByteSet) {
      x.toOne |= here;
    }
  }
  x.toTwo &= x.esc;
  x.toOne &= x.esc;
}

// Which set each byte is in, and which bytes are two-byte text and pairs.
// Each taken escape switches to the other set (step 2 refuses one that
// does not), so the set flips at each: a prefix XOR of them, inverted
// where the block starts in the two-byte set.
//
//   byte            0123456789abcdef
//   b               ab.$B$"%`.(Bcd..   (. an ESC)
//   toTwo | toOne   ..1......1......
//   inTwo           ..1111111.......   (set all zeros)
//   escapes         ..111....111....
//   text2           .....1111.......
//   firsts          .....1.1........
void ClassifySets(const Window& w, const Carry& c, Bytes& x) {
  x.inTwo = PrefixXor(x.toTwo | x.toOne) ^ c.set;
  x.escapes = x.esc | x.esc << 1 | x.esc << 2 | c.escape;
  x.kept = ~x.escapes & ~x.crOfCrLf;
  x.text2 = x.inTwo & x.kept & ~x.ends;
  // Worked out for both values of the carry, so that only a select waits
  // for the block before.
  x.firsts = c.pair != 0 ? Firsts(x.text2, 1) : Firsts(x.text2, 0);
  x.odd = _mm512_test_epi8_mask(w.b, _mm512_set1_epi8(1));
}

// The block's bytes as masks. `lineSoFar`: the bytes of the line open
// when the block starts, 0 when the block starts a line.
Bytes Classify(const Window& w, const Carry& c, std::size_t lineSoFar) {
  Bytes x;
  ClassifyLineEnds(w, x);
  ClassifyEscapes(w, x);
  ClassifySets(w, c, x);
  x.lineStarts = x.ends << 1 | Mask{lineSoFar == 0};
  return x;
}

// --- Step 2: find what it refuses --------------------------------------------

// A block that holds any of these goes line by line through the block
// loop, which decides exactly. Each is a line that a kernel declines, or
// one that the walk's masks could get wrong.

// "=?", where an encoded word may start.
Mask EncodedWordOpeners(const Window& w) {
  return Avx512::Equal(w.b, kEncodedWordStart[0]) &
         Avx512::Equal(w.b1, kEncodedWordStart[1]);
}

// An ESC that starts no escape a kernel takes.
Mask UntakenEscapes(const Bytes& x) { return x.esc & ~(x.toTwo | x.toOne); }

// An escape to the two-byte set while that set is in force: the prefix
// XOR, which flips the set at each escape, took it out of that set.
Mask SwitchesToTwoInTwo(const Bytes& x) { return x.toTwo & ~x.inTwo; }

// An escape to the one-byte set while that set is in force.
Mask SwitchesToOneInOne(const Bytes& x) { return x.toOne & x.inTwo; }

// The byte after a pair's first byte, where that is not two-byte text: a
// run of odd length. (A first byte at byte 63 is the next block's carry.)
Mask FirstsWithoutSecond(const Bytes& x) { return (x.firsts << 1) & ~x.text2; }

// Byte 0, where a pair cut by the block before ends in no two-byte text.
Mask CarriedFirstWithoutSecond(const Bytes& x, const Carry& c) {
  return c.pair & ~x.text2;
}

// Two-byte text outside 0x21..0x7E.
Mask TwoByteTextOutsideJis(const Window& w, const Bytes& x) {
  return Avx512::OutsideJis(w.b) & x.text2;
}

// A line that starts with the Subject header's first kSubjectTestLength
// bytes.
Mask SubjectHeaders(const Window& w, const Bytes& x) {
  return x.lineStarts & Avx512::Equal(w.b, kSubjectHeader[0]) &
         Avx512::Equal(w.b1, kSubjectHeader[1]) &
         Avx512::Equal(w.b2, kSubjectHeader[2]);
}

// The first line that ends in the block, or the one that runs through it,
// as long as kFastLinesMaxLine or longer.
bool FirstLineTooLong(const Bytes& x, std::size_t lineSoFar) {
  const std::size_t inBlock = x.ends != 0 ? Pass::FirstBit(x.ends) : kBlock;
  return lineSoFar + inBlock >= kFastLinesMaxLine;
}

// Whether the block goes line by line: any of the rules above.
bool Refuses(const Window& w, const Bytes& x, const Carry& c,
             std::size_t lineSoFar) {
  const Mask refused = EncodedWordOpeners(w) | UntakenEscapes(x) |
                       SwitchesToTwoInTwo(x) | SwitchesToOneInOne(x) |
                       FirstsWithoutSecond(x) |
                       CarriedFirstWithoutSecond(x, c) |
                       TwoByteTextOutsideJis(w, x) | SubjectHeaders(w, x);
  return refused != 0 || FirstLineTooLong(x, lineSoFar);
}

// --- Step 3: convert ---------------------------------------------------------

// The block with each pair's first byte a lead and its second a trail
// (after the odd or even byte before it; byte 0's from the carry), and
// each lone CR or NUL that ends a line an LF.
__m512i Convert(const Window& w, const Bytes& x, const Carry& c) {
  const Mask seconds = x.text2 & ~x.firsts;
  __m512i v = _mm512_mask_mov_epi8(w.b, x.firsts, JisLeadsAvx512(w.b));
  v = _mm512_mask_mov_epi8(v, seconds,
                           JisTrailsAvx512(w.b, x.odd << 1 | c.odd));
  return _mm512_mask_mov_epi8(v, x.ends & ~x.lf, _mm512_set1_epi8('\n'));
}

// Stores the `kept` bytes of `v` (at most 32 of them) at `q` with a CR
// before each of their LFs (`lf`, a subset of `kept`); returns the end.
// Each kept byte j has slots 2j (its CR, if it is an LF) and 2j + 1 (the
// byte); the slots in use, in order, give where the bytes go:
//
//   kept bytes, squeezed        a  \n b
//   slots 2j, 2j + 1 in use     .1 11 .1
//   bytes: Extract(odd, used)   1  01 1    a CR LF b, a CR where 0
unsigned char* StoreWithCr(__m512i v, Mask kept, Mask lf, unsigned char* q) {
  constexpr Mask kOddSlots = ~kEvenBytes;
  const __m512i squeezed = _mm512_maskz_compress_epi8(kept, v);
  const auto count = static_cast<unsigned>(__builtin_popcountll(kept));
  const Mask used = Deposit(Extract(lf, kept), kEvenBytes) |
                    Deposit(Pass::Below(count), kOddSlots);
  const Mask bytes = Extract(kOddSlots, used);
  Avx512::Store(
      q, _mm512_mask_expand_epi8(_mm512_set1_epi8('\r'), bytes, squeezed));
  return q + count + __builtin_popcountll(lf);
}

// The converted block at `q`, its halves one store each (kBlockStores);
// returns the end of its output.
unsigned char* Store(__m512i v, const Bytes& x, unsigned char* q) {
  constexpr Mask kLow = 0xFFFFFFFFull;
  q = StoreWithCr(v, x.kept & kLow, x.ends & kLow, q);
  return StoreWithCr(v, x.kept & ~kLow, x.ends & ~kLow, q);
}

// --- Step 4: commit the lines taken ------------------------------------------

// The lines that end in the block, which started at `at` with its output at
// out[blockOut], are taken: `done` and `doneMode` move past the last of
// them. The line still open stays uncommitted, its output so far past
// done.written.
void Commit(const Bytes& x, std::size_t at, std::size_t blockOut,
            FastLinesResult& done, std::int32_t& doneMode) {
  if (x.ends == 0) {
    return;
  }
  const std::size_t last =
      kBlock - 1 - static_cast<std::size_t>(__builtin_clzll(x.ends));
  const Mask through = Pass::Below(last + 1);
  done.consumed = at + last + 1;
  done.written = blockOut + static_cast<std::size_t>(
                                __builtin_popcountll(x.kept & through) +
                                __builtin_popcountll(x.ends));
  // The set at that line end, not at the block's end.
  doneMode = ((x.inTwo >> last) & 1) != 0 ? kTwoByteSet : kOneByteSet;
}

// --- Step 5: carry state to the next block -----------------------------------

// The set at byte 63; an ESC at byte 62 or 63 leaves its last bytes to the
// next block (E the ESC, k and f the two bytes after it); a pair's first
// byte at 63 leaves its second, and whether the first is odd:
//
//   byte         61 62 63 | 0  1    (0 and 1 of the next block)
//   ESC at 62    .  E  k  | f  .    escape = bit 0
//   ESC at 63    .  .  E  | k  f    escape = bits 0 and 1
Carry CarryOn(const Bytes& x) {
  Carry c;
  c.set = Mask{0} - (x.inTwo >> 63);
  c.escape = (x.esc >> 62) | (x.esc >> 63);
  c.pair = x.firsts >> 63;
  c.odd = x.odd >> 63;
  return c;
}

// Walks the input 64 bytes at a time whatever the lines, so that the next
// block's address never waits for this one's text, and nothing branches on
// the text but the rare cases: which set each byte is in comes from a
// prefix XOR of the escapes, which bytes start a pair from a carry through
// each two-byte run, the escapes and the CR of each CR LF go in a compress,
// and each line end gets its CR in an expand. Each block ends with the
// lines that end in it taken.
//
// A block that the walk refuses, the end of the input and the end of the
// room go line by line through the block loop, which decides exactly; then
// the walk starts again. Returning to the driver there instead would leave
// the lines before a declined one in its block to the line loop, which on
// real mail, where every message has such blocks in its header, costs far
// more than the walk saves.
FastLinesResult ConvertAvx512Lines(const unsigned char* in, std::size_t size,
                                   unsigned char* out, std::size_t capacity,
                                   std::int32_t& kanjiMode) {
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
    Carry carry;
    // All ones in the two-byte set: the set never decides a branch.
    carry.set = doneMode == kTwoByteSet ? ~Mask{0} : Mask{0};
    std::size_t resume = size;  // where the block walk may start again
    while (size - at >= kBlock + kInputPastBlock &&
           capacity - static_cast<std::size_t>(q - out) >= kRoom) {
      const unsigned char* const p = in + at;
      const Window w{Avx512::Load(p), Avx512::Load(p + 1), Avx512::Load(p + 2)};
      const std::size_t lineSoFar = at - done.consumed;
      const Bytes x = Classify(w, carry, lineSoFar);
      if (Refuses(w, x, carry, lineSoFar)) {
        resume = at + kBlock;
        break;
      }
      const auto blockOut = static_cast<std::size_t>(q - out);
      q = Store(Convert(w, x, carry), x, q);
      Commit(x, at, blockOut, done, doneMode);
      carry = CarryOn(x);
      at += kBlock;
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
