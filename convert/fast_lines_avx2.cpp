// The fused pass, 32 bytes at a time with AVX2. Only this file is compiled
// with -mavx2; its kernel runs only where the CPU reports AVX2.
//
// Like the AVX-512 kernel it walks blocks across lines and leaves a block
// that holds anything unusual to the block loop of fast_lines_vector.h,
// line by line. AVX2 has no byte compress or expand: the escapes and the
// CR of each CR LF leave the output, and each line end gets its CR, through
// byte shuffles looked up in tables by 8 bits of mask at a time, and every
// store is one of 16 bytes.
#include <cstddef>
#include <cstdint>

#include "convert/fast_lines_kernels.h"
#include "convert/fast_lines_vector.h"
#include "convert/jis_pairs_avx2.h"
#include "convert/line_rules.h"
#include "simd/simd.h"
#include "text/line_end.h"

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

using Pass = FusedPass<Avx2>;
// Bit i of a mask stands for byte i of a block. In the diagrams below byte
// 0 is on the left.
using Mask = std::uint32_t;
using Vector = __m256i;

// --- The margins the walk keeps ----------------------------------------------

constexpr std::size_t kBlock = Avx2::kWidth;
static_assert(kBlock == 32, "a block's bytes are the 32 bits of a Mask");
// The 8 bytes of a block that one look-up in the tables below covers.
constexpr std::size_t kGroup = 8;

// The walk reads each block from its first, second and third byte (b, b1,
// b2): the two bytes after an ESC, and those after a line start.
constexpr std::size_t kBytesReadPastBlock = 2;
static_assert(kSwitchingEscapeLength == 1 + kBytesReadPastBlock,
              "the walk tells an escape by ESC, b1 and b2, leaves out ESC "
              "and the two bytes after it, and carries those of an ESC at "
              "byte 30 or 31 into the next block");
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

// A block's output is four stores of 16 bytes, one for each group of 8
// input bytes (each at most 16 output bytes: a CR and the byte), each at
// the end of the one before: the last reaches 16 bytes past the end of the
// first three groups' output.
constexpr std::size_t kBlockStores = 2 * kBlock;
// The room a block needs past its output: the line still open when it
// starts (begun in the blocks before, its output so far at most its
// length) may be the longest a kernel takes, which needs its length, CR LF
// and the write slack; and the block's own stores.
constexpr std::size_t kRoom =
    kFastLinesMaxLine + 2 + kFastLinesWriteSlack + kBlockStores;
static_assert(kRoom >= kBlockStores + kFastLinesWriteSlack,
              "room for the block's stores, and for each line that starts "
              "and ends within it");
// A line that starts in a block and ends in it is shorter than a block, so
// only the first line that ends in a block can be too long.
static_assert(kBlock < kFastLinesMaxLine,
              "only the first line of a block needs its length tested");

// --- Bit arithmetic ----------------------------------------------------------

constexpr Mask kEvenBytes = 0x55555555u;

// Bit i: the XOR of bits 0..i. (Shifts: AVX2 does not bring PCLMUL.)
Mask PrefixXor(Mask x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  return x;
}

Mask Bits(Vector isSet) { return static_cast<Mask>(_mm256_movemask_epi8(isSet)); }

Vector Equal(Vector b, unsigned char c) {
  return _mm256_cmpeq_epi8(b, _mm256_set1_epi8(static_cast<char>(c)));
}

// The bits of `m` as bytes: all ones where the bit is set. Byte i takes
// mask byte i / 8 and keeps its bit i % 8.
Vector Spread(Mask m) {
  const Vector bytes = _mm256_shuffle_epi8(
      _mm256_set1_epi32(static_cast<int>(m)),
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                       2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  const Vector bit = _mm256_set1_epi64x(0x8040201008040201ll);
  return _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);
}

// --- The tables of the stores ------------------------------------------------

// For each 8 bits of mask: the places of its set bits, in order, as byte
// shuffle indices (the rest 0x80: a zero byte, never stored past the
// count), and how many there are. For 8 bytes with such a 16-byte register
// behind them, `join[c]` puts the first c bytes of its low half before the
// 8 of its high half.
//
//   mask 0b01101001    bits 0, 3, 5, 6
//   order              00 03 05 06 80 80 80 80    count 4
//   join[4]            00 01 02 03 08 09 0a 0b 0c 0d 0e 0f 80 80 80 80
struct StoreTables {
  unsigned char order[256][kGroup];
  unsigned char count[256];
  alignas(16) unsigned char join[kGroup + 1][2 * kGroup];
};

constexpr StoreTables MakeStoreTables() {
  StoreTables t{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned char n = 0;
    for (unsigned bit = 0; bit < kGroup; ++bit) {
      if ((mask >> bit & 1) != 0) {
        t.order[mask][n++] = static_cast<unsigned char>(bit);
      }
    }
    t.count[mask] = n;
    for (unsigned rest = n; rest < kGroup; ++rest) {
      t.order[mask][rest] = 0x80;
    }
  }
  for (unsigned low = 0; low <= kGroup; ++low) {
    for (unsigned i = 0; i < 2 * kGroup; ++i) {
      const unsigned from = i < low ? i : i - low + kGroup;
      t.join[low][i] =
          from < 2 * kGroup ? static_cast<unsigned char>(from) : 0x80;
    }
  }
  return t;
}

constexpr StoreTables kStoreTables = MakeStoreTables();

// --- What a block reads and hands on -----------------------------------------

// The block at p, and the same from its second and its third byte.
struct Window {
  Vector b;
  Vector b1;
  Vector b2;
};

// What a block hands to the next, in the next block's bits.
struct Carry {
  Mask set = 0;     // all ones while the two-byte set is in force
  Mask escape = 0;  // bytes 0 and 1 that end an escape begun before
  Mask pair = 0;    // bit 0: byte 0 is the second byte of a pair
  Mask odd = 0;     // bit 0: the byte before the block is odd
};

// One block's bytes, classified: as masks, and as bytes of all ones where
// the stores need them.
struct Bytes {
  Mask lf;          // LF
  Mask ends;        // line ends as ReadLine ends lines (of a CR LF, the LF)
  Vector endsV;     // the same as bytes
  Vector otherEndsV;  // the lone CRs and NULs that end a line, as bytes
  Mask crOfCrLf;    // the CR of each CR LF
  Mask esc;         // ESC
  Mask toTwo;       // ESC of a taken escape to the two-byte set
  Mask toOne;       // ESC of a taken escape to the one-byte set
  Mask inTwo;       // in the two-byte set (an escape in the set it selects)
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
  const Vector lf = Equal(w.b, kLineFeed);
  x.lf = Bits(lf);
  x.endsV = lf;
  x.otherEndsV = _mm256_setzero_si256();
  x.crOfCrLf = 0;
  const Vector cr = Equal(w.b, kCarriageReturn);
  const Vector nul = Equal(w.b, kNul);
  // A branch, not a select: in a file of LF lines it is never taken, in
  // one of CR LF lines always.
  if (Bits(_mm256_or_si256(cr, nul)) != 0) {
    const Vector crOfCrLf = _mm256_and_si256(cr, Equal(w.b1, kLineFeed));
    x.crOfCrLf = Bits(crOfCrLf);
    x.otherEndsV = _mm256_or_si256(_mm256_andnot_si256(crOfCrLf, cr), nul);
    x.endsV = _mm256_or_si256(lf, x.otherEndsV);
  }
  x.ends = Bits(x.endsV);
}

// The ESC of each escape of kSwitchingEscapes that a kernel takes, by the
// set it selects.
void ClassifyEscapes(const Window& w, Bytes& x) {
  const Vector esc = Equal(w.b, kEsc);
  Vector toTwo = _mm256_setzero_si256();
  Vector toOne = _mm256_setzero_si256();
  for (const SwitchingEscape& e : kSwitchingEscapes) {
    const Vector here =
        _mm256_and_si256(Equal(w.b1, e.kind), Equal(w.b2, e.final));
    if (SetOfTakenEscape(e.kind, e.final) == kTwoByteSet) {
      toTwo = _mm256_or_si256(toTwo, here);
    } else if (SetOfTakenEscape(e.kind, e.final) == kOneByteSet) {
      toOne = _mm256_or_si256(toOne, here);
    }
  }
  x.esc = Bits(esc);
  x.toTwo = Bits(_mm256_and_si256(toTwo, esc));
  x.toOne = Bits(_mm256_and_si256(toOne, esc));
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
  const Mask escapes = x.esc | x.esc << 1 | x.esc << 2 | c.escape;
  x.kept = ~escapes & ~x.crOfCrLf;
  x.text2 = x.inTwo & x.kept & ~x.ends;
  // Worked out for both values of the carry, so that only a select waits
  // for the block before.
  x.firsts = c.pair != 0 ? Firsts(x.text2, 1) : Firsts(x.text2, 0);
  // Bit 0 of each byte moved to its top bit, which movemask takes.
  x.odd = Bits(_mm256_slli_epi16(w.b, 7));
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
  return Bits(_mm256_and_si256(Equal(w.b, '='), Equal(w.b1, '?')));
}

// An ESC that starts no escape a kernel takes.
Mask UntakenEscapes(const Bytes& x) { return x.esc & ~(x.toTwo | x.toOne); }

// An escape to the two-byte set while that set is in force: the prefix
// XOR, which flips the set at each escape, took it out of that set.
Mask SwitchesToTwoInTwo(const Bytes& x) { return x.toTwo & ~x.inTwo; }

// An escape to the one-byte set while that set is in force.
Mask SwitchesToOneInOne(const Bytes& x) { return x.toOne & x.inTwo; }

// The byte after a pair's first byte, where that is not two-byte text: a
// run of odd length. (A first byte at byte 31 is the next block's carry.)
Mask FirstsWithoutSecond(const Bytes& x) { return (x.firsts << 1) & ~x.text2; }

// Byte 0, where a pair cut by the block before ends in no two-byte text.
Mask CarriedFirstWithoutSecond(const Bytes& x, const Carry& c) {
  return c.pair & ~x.text2;
}

// Two-byte text outside 0x21..0x7E.
Mask TwoByteTextOutsideJis(const Window& w, const Bytes& x) {
  return static_cast<Mask>(Avx2::OutsideJis(w.b)) & x.text2;
}

// A line that starts with the Subject header's first kSubjectTestLength
// bytes.
Mask SubjectHeaders(const Window& w, const Bytes& x) {
  return x.lineStarts &
         Bits(_mm256_and_si256(
             _mm256_and_si256(Equal(w.b, kSubjectHeader[0]),
                              Equal(w.b1, kSubjectHeader[1])),
             Equal(w.b2, kSubjectHeader[2])));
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
Vector Convert(const Window& w, const Bytes& x, const Carry& c) {
  const Mask seconds = x.text2 & ~x.firsts;
  Vector v = _mm256_blendv_epi8(w.b, JisLeadsAvx2(w.b), Spread(x.firsts));
  v = _mm256_blendv_epi8(
      v, JisTrailsAvx2(w.b, Spread(x.odd << 1 | c.odd)), Spread(seconds));
  return _mm256_blendv_epi8(v, _mm256_set1_epi8('\n'), x.otherEndsV);
}

// Stores the 8 bytes behind `slots` whose slots `used` names (16 bits: a
// CR and a byte for each) at `q`, one store of 16 bytes; returns the end.
unsigned char* StoreGroup(__m128i slots, unsigned used, unsigned char* q) {
  const unsigned low = used & 0xFF;
  const unsigned high = used >> kGroup;
  const __m128i order = _mm_unpacklo_epi64(
      _mm_loadl_epi64(
          reinterpret_cast<const __m128i*>(kStoreTables.order[low])),
      _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(
                       kStoreTables.order[high])),
                   _mm_set1_epi8(kGroup)));
  const __m128i halves = _mm_shuffle_epi8(slots, order);
  const __m128i joined = _mm_shuffle_epi8(
      halves, _mm_load_si128(reinterpret_cast<const __m128i*>(
                  kStoreTables.join[kStoreTables.count[low]])));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(q), joined);
  return q + kStoreTables.count[low] + kStoreTables.count[high];
}

// The converted block at `q`, its `kept` bytes with a CR before each line
// end; returns the end of its output. Each byte j has two slots, a CR and
// the byte, the CR used where the byte ends a line and the byte where it
// is kept. An unpack of CRs with the block makes the slots, one of the
// line ends with the kept bytes their use, 16 bits for each 8 bytes:
//
//   bytes (a group)      a  \n b  .  ...   (. an escape's byte)
//   slots                Ra R\n Rb R. ...  (R a CR)
//   used                 01 11 01 00 ...   a CR LF b
//
// The unpacks take the 128-bit halves of the block apart: the low one
// holds groups 0 and 2, the high one groups 1 and 3.
unsigned char* Store(Vector v, const Bytes& x, unsigned char* q) {
  const Vector crs = _mm256_set1_epi8('\r');
  const Vector kept = Spread(x.kept);
  const Vector low = _mm256_unpacklo_epi8(crs, v);
  const Vector high = _mm256_unpackhi_epi8(crs, v);
  const auto usedLow = static_cast<unsigned>(
      _mm256_movemask_epi8(_mm256_unpacklo_epi8(x.endsV, kept)));
  const auto usedHigh = static_cast<unsigned>(
      _mm256_movemask_epi8(_mm256_unpackhi_epi8(x.endsV, kept)));
  q = StoreGroup(_mm256_castsi256_si128(low), usedLow & 0xFFFF, q);
  q = StoreGroup(_mm256_castsi256_si128(high), usedHigh & 0xFFFF, q);
  q = StoreGroup(_mm256_extracti128_si256(low, 1), usedLow >> 16, q);
  return StoreGroup(_mm256_extracti128_si256(high, 1), usedHigh >> 16, q);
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
      kBlock - 1 - static_cast<std::size_t>(__builtin_clz(x.ends));
  const auto through = static_cast<Mask>(Pass::Below(last + 1));
  done.consumed = at + last + 1;
  done.written =
      blockOut + static_cast<std::size_t>(__builtin_popcount(x.kept & through) +
                                          __builtin_popcount(x.ends));
  // The set at that line end, not at the block's end.
  doneMode = ((x.inTwo >> last) & 1) != 0 ? kTwoByteSet : kOneByteSet;
}

// --- Step 5: carry state to the next block -----------------------------------

// The set at byte 31; an ESC at byte 30 or 31 leaves its last bytes to the
// next block (E the ESC, k and f the two bytes after it); a pair's first
// byte at 31 leaves its second, and whether the first is odd:
//
//   byte         29 30 31 | 0  1    (0 and 1 of the next block)
//   ESC at 30    .  E  k  | f  .    escape = bit 0
//   ESC at 31    .  .  E  | k  f    escape = bits 0 and 1
Carry CarryOn(const Bytes& x) {
  Carry c;
  c.set = Mask{0} - (x.inTwo >> 31);
  c.escape = (x.esc >> 30) | (x.esc >> 31);
  c.pair = x.firsts >> 31;
  c.odd = x.odd >> 31;
  return c;
}

// Walks the input 32 bytes at a time whatever the lines, as the AVX-512
// kernel walks it 64 at a time: which set each byte is in comes from a
// prefix XOR of the escapes, which bytes start a pair from a carry through
// each two-byte run, the escapes and the CR of each CR LF leave the output
// and each line end gets its CR in the stores. Each block ends with the
// lines that end in it taken.
//
// A block that the walk refuses, the end of the input and the end of the
// room go line by line through the block loop, which decides exactly; then
// the walk starts again.
FastLinesResult ConvertAvx2Lines(const unsigned char* in, std::size_t size,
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
      const Window w{Avx2::Load(p), Avx2::Load(p + 1), Avx2::Load(p + 2)};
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

constexpr FastLinesKernelInfo kAvx2{"avx2", &ConvertAvx2Lines};

}  // namespace

const FastLinesKernelInfo* Avx2FastLinesKernel() { return &kAvx2; }

}  // namespace kovrel

#else

namespace kovrel {
const FastLinesKernelInfo* Avx2FastLinesKernel() { return nullptr; }
}  // namespace kovrel

#endif
