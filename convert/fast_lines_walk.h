// The fused pass as a walk of blocks across lines, written once for every
// instruction set that gives it a vocabulary. Each kernel's file, compiled
// with its own flags, instantiates LineWalk with a type of its unnamed
// namespace (so that every instantiation stays within its file):
//
//   struct Vocabulary {
//     using Block = ...;                    // one block of the input
//     using Mask = ...;                     // an unsigned word, bit i: byte i
//     using LineOps = ...;                  // FusedPass's Ops, line by line
//     static constexpr std::size_t kWidth;  // bytes in a block: Mask's bits
//     static constexpr std::size_t kStoreReach;  // see StoreWithCr
//     using Match = ...;                    // which bytes of a block hold
//     static Block Load(const unsigned char* p);
//     static Match Is(Block b, unsigned char c);  // the bytes equal to c
//     static Match And(Match a, Match b);
//     static Match Or(Match a, Match b);
//     static Match None();                  // no byte
//     static Block Zero();                  // a block of zeros
//     static Mask Bits(Match m);
//     static Mask OutsideJis(Block b);      // not in 0x21..0x7E
//     static Mask PrefixXor(Mask m);        // bit i: XOR of bits 0..i
//     static std::size_t Count(Mask m);     // bits set
//     static std::size_t LowZeros(Mask m);  // below the first bit; kWidth: 0
//     static std::size_t LastBit(Mask m);   // m != 0
//     // b with each byte of a pair (`pairs`) a Shift_JIS trail, by the
//     // byte before it (byte 0's: the last of `before`, the block before),
//     // and then each first byte (`firsts`) a lead.
//     static Block ConvertPairs(Block b, Block before, Mask firsts,
//                               Mask pairs);
//     static Block SetLineFeeds(Block v, Mask where);
//     // Stores the `kept` bytes of v in order at q, a CR before each of
//     // `ends` (within kept: the kept bytes that are LFs in `lineFeeds`,
//     // a block of v's size); returns the end of them. Writes at most
//     // kStoreReach bytes from q.
//     static unsigned char* StoreWithCr(Block v, Block lineFeeds, Mask kept,
//                                       Mask ends, unsigned char* q);
//     // Whether a block whose line ends are all CR LF within it keeps each
//     // CR and goes to StoreKept: the `kept` bytes of v in order at q,
//     // within kStoreReach bytes.
//     static constexpr bool kKeepsCrOfCrLf;
//     static unsigned char* StoreKept(Block v, Mask kept, unsigned char* q);
//   };
//
// Nothing here may use a library template or inline function: one
// instantiated with the flags of one instruction set could be the copy the
// linker keeps for every file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/fast_lines.h"
#include "convert/fast_lines_vector.h"
#include "convert/line_decoder.h"
#include "convert/line_rules.h"
#include "text/line_end.h"

namespace kovrel {

template <class V>
struct LineWalk {
  using Block = typename V::Block;
  // Bit i of a mask stands for byte i of a block. In the diagrams below
  // byte 0 is on the left, and a block is drawn 16 bytes wide.
  using Mask = typename V::Mask;
  using Pass = FusedPass<typename V::LineOps>;

  static Mask Equal(Block b, unsigned char c) { return V::Bits(V::Is(b, c)); }
  // The bytes equal to c or d.
  static Mask EqualEither(Block b, unsigned char c, unsigned char d) {
    return V::Bits(V::Or(V::Is(b, c), V::Is(b, d)));
  }
  // The bytes where a holds c and b holds d.
  static Mask EqualBoth(Block a, unsigned char c, Block b, unsigned char d) {
    return V::Bits(V::And(V::Is(a, c), V::Is(b, d)));
  }

  static constexpr Mask kAllBytes = static_cast<Mask>(~Mask{0});
  static constexpr Mask kEvenBytes = static_cast<Mask>(0x5555555555555555ull);

  // --- The margins the walk keeps --------------------------------------------

  // A block of the walk: one Block, whose bytes are the bits of a Mask.
  static constexpr std::size_t kBlock = V::kWidth;
  static_assert(kBlock == 8 * sizeof(Mask),
                "a block's bytes are the bits of a Mask");
  static constexpr std::size_t kLastByte = kBlock - 1;

  // The walk reads each block from its first, second and third byte (b,
  // b1, b2): the two bytes after an ESC, and those after a line start.
  static constexpr std::size_t kBytesReadPastBlock = 2;
  static_assert(kSwitchingEscapeLength == 1 + kBytesReadPastBlock,
                "the walk tells an escape by ESC, b1 and b2, leaves out ESC "
                "and the two bytes after it, and carries those of an ESC at "
                "the block's last two bytes into the next block");
  static constexpr std::size_t kSubjectTestLength = 1 + kBytesReadPastBlock;
  static_assert(kSubjectHeaderLength >= kSubjectTestLength,
                "the walk refuses each line that starts with the header's "
                "first kSubjectTestLength bytes, and so every line that "
                "starts with the header");

  // A block is walked only with this many bytes of the input after it: the
  // byte after a CR at its end decides whether that CR is a line end. The
  // lines that end in the last bytes of the input go line by line.
  static constexpr std::size_t kInputPastBlock = 1;
  static_assert(kBytesReadPastBlock <= kInputPastBlock + kFastLinesReadSlack,
                "the loads past a block stay within the read slack");

  // What a block's stores may write from its output's start: a CR and the
  // byte for each of its bytes, the most its output can be, and whatever
  // the vocabulary's stores write past that.
  static constexpr std::size_t kBlockStores = V::kStoreReach;
  static_assert(kBlockStores >= 2 * kBlock,
                "a block's output is at most two bytes for each of its own");
  // The room a block needs past its output: the line still open when it
  // starts (begun in the blocks before, its output so far at most its
  // length) may be the longest a kernel takes, which needs its length, CR
  // LF and the write slack; and the block's own stores.
  static constexpr std::size_t kRoom =
      kFastLinesMaxLine + 2 + kFastLinesWriteSlack + kBlockStores;
  static_assert(kRoom >= kFastLinesMaxLine + 2 + kFastLinesWriteSlack,
                "room for the line open when a block starts");
  static_assert(kRoom >= kBlockStores + kFastLinesWriteSlack,
                "room for the block's stores, and for each line that starts "
                "and ends within it");
  // A line that starts in a block and ends in it is shorter than a block,
  // so only the first line that ends in a block can be too long.
  static_assert(kBlock < kFastLinesMaxLine,
                "only the first line of a block needs its length tested");

  // --- What a block reads and hands on ---------------------------------------

  // The block at p, and the same from its second and its third byte.
  struct Window {
    Block b;
    Block b1;
    Block b2;
  };

  // What a block hands to the next, in the next block's bits.
  struct Carry {
    Mask set = 0;     // all ones while the two-byte set is in force
    Mask escape = 0;  // bytes 0 and 1 that end an escape begun before
    Mask pair = 0;    // bit 0: byte 0 is the second byte of a pair
    // The block before, whose last byte is the first of that pair; any
    // block where `pair` is clear.
    Block before = V::Zero();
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
    Mask lineStarts;  // the first byte of each line
  };

  // --- Step 1: classify the block's bytes ------------------------------------

  // The bytes of `text2` that start a pair. A carry from the start of each
  // run at an even byte clears it; a run whose second byte opens the block
  // (`pairCarry`) starts at an odd one.
  //
  //   byte               0123456789abcdef
  //   text2              .1111.111111....
  //   runStarts          .1....1.........
  //   text2 + even ones  .1111.......1...   the carry clears each even run
  //   firsts             .1.1..1.1.1.....   even bytes there, odd elsewhere
  //
  // A byte of text2 starts a pair where it is even and its run too, or odd
  // and its run too: where the sum's bit (clear in an even run) differs
  // from the byte's evenness.
  static Mask Firsts(Mask text2, Mask pairCarry) {
    const Mask runStarts =
        text2 & static_cast<Mask>(~(static_cast<Mask>(text2 << 1) | pairCarry));
    const auto sum = static_cast<Mask>(text2 + (runStarts & kEvenBytes));
    return text2 & static_cast<Mask>(sum ^ kEvenBytes);
  }

  // Every line end becomes CR LF: an LF gets a CR before it, a lone CR or a
  // NUL becomes an LF and gets one too, and the CR of a CR LF is left out
  // like an escape, so that its LF gets one.
  static void ClassifyLineEnds(const Window& w, Bytes& x) {
    x.lf = Equal(w.b, kLineFeed);
    x.ends = x.lf;
    x.crOfCrLf = 0;
    // A branch, not a select: in a file of LF lines it is never taken, in
    // one of CR LF lines always, and LF lines then run at their old speed.
    const Mask otherEnds = EqualEither(w.b, kCarriageReturn, kNul);
    if (otherEnds != 0) {
      x.crOfCrLf = EqualBoth(w.b, kCarriageReturn, w.b1, kLineFeed);
      x.ends = x.lf | (otherEnds & static_cast<Mask>(~x.crOfCrLf));
    }
  }

  // The ESC of each escape of kSwitchingEscapes that a kernel takes, by the
  // set it selects.
  static void ClassifyEscapes(const Window& w, Bytes& x) {
    x.esc = Equal(w.b, kEsc);
    // Each set's escapes joined byte by byte, one mask each.
    typename V::Match toTwo = V::None();
    typename V::Match toOne = V::None();
    for (const SwitchingEscape& e : kSwitchingEscapes) {
      const auto here = V::And(V::Is(w.b1, e.kind), V::Is(w.b2, e.final));
      if (SetOfTakenEscape(e.kind, e.final) == kTwoByteSet) {
        toTwo = V::Or(toTwo, here);
      } else if (SetOfTakenEscape(e.kind, e.final) == kOneByteSet) {
        toOne = V::Or(toOne, here);
      }
    }
    x.toTwo = V::Bits(toTwo) & x.esc;
    x.toOne = V::Bits(toOne) & x.esc;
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
  static void ClassifySets(const Carry& c, Bytes& x) {
    x.inTwo = V::PrefixXor(x.toTwo | x.toOne) ^ c.set;
    x.escapes = x.esc | static_cast<Mask>(x.esc << 1) |
                static_cast<Mask>(x.esc << 2) | c.escape;
    x.kept = static_cast<Mask>(~(x.escapes | x.crOfCrLf));
    x.text2 = x.inTwo & x.kept & static_cast<Mask>(~x.ends);
    x.firsts = Firsts(x.text2, c.pair);
  }

  // The block's bytes as masks. `lineSoFar`: the bytes of the line open
  // when the block starts, 0 when the block starts a line.
  static Bytes Classify(const Window& w, const Carry& c,
                        std::size_t lineSoFar) {
    Bytes x;
    ClassifyLineEnds(w, x);
    ClassifyEscapes(w, x);
    ClassifySets(c, x);
    x.lineStarts = static_cast<Mask>(x.ends << 1) | Mask{lineSoFar == 0};
    return x;
  }

  // --- Step 2: find what it refuses ------------------------------------------

  // A block that holds any of these goes line by line through the block
  // loop, which decides exactly. Each is a line that a kernel declines, or
  // one that the walk's masks could get wrong.

  // Where an encoded word may start.
  static Mask EncodedWordOpeners(const Window& w) {
    return EqualBoth(w.b, kEncodedWordStart[0], w.b1, kEncodedWordStart[1]);
  }

  // An ESC that starts no escape a kernel takes.
  static Mask UntakenEscapes(const Bytes& x) {
    return x.esc & static_cast<Mask>(~(x.toTwo | x.toOne));
  }

  // An escape to the two-byte set while that set is in force: the prefix
  // XOR, which flips the set at each escape, took it out of that set.
  static Mask SwitchesToTwoInTwo(const Bytes& x) {
    return x.toTwo & static_cast<Mask>(~x.inTwo);
  }

  // An escape to the one-byte set while that set is in force.
  static Mask SwitchesToOneInOne(const Bytes& x) { return x.toOne & x.inTwo; }

  // The byte after a pair's first byte, where that is not two-byte text: a
  // run of odd length. Byte 0 follows the first byte of a pair cut by the
  // block before; a first byte at the block's last byte is the next block's
  // carry.
  static Mask FirstsWithoutSecond(const Bytes& x, const Carry& c) {
    return static_cast<Mask>(static_cast<Mask>(x.firsts << 1) | c.pair) &
           static_cast<Mask>(~x.text2);
  }

  // Two-byte text outside 0x21..0x7E.
  static Mask TwoByteTextOutsideJis(const Window& w, const Bytes& x) {
    return V::OutsideJis(w.b) & x.text2;
  }

  // A line that starts with the Subject header's first kSubjectTestLength
  // bytes.
  static Mask SubjectHeaders(const Window& w, const Bytes& x) {
    // The first byte alone first: few lines start with it.
    const Mask starts =
        x.lineStarts &
        Equal(w.b, static_cast<unsigned char>(kSubjectHeader[0]));
    if (starts == 0) {
      return 0;
    }
    return starts &
           EqualBoth(w.b1, static_cast<unsigned char>(kSubjectHeader[1]), w.b2,
                     static_cast<unsigned char>(kSubjectHeader[2]));
  }

  // The first line that ends in the block, or the one that runs through
  // it, as long as kFastLinesMaxLine or longer.
  static bool FirstLineTooLong(const Bytes& x, std::size_t lineSoFar) {
    const std::size_t inBlock = V::LowZeros(x.ends);
    return lineSoFar + inBlock >= kFastLinesMaxLine;
  }

  // Whether the block goes line by line: any of the rules above.
  static bool Refuses(const Window& w, const Bytes& x, const Carry& c,
                      std::size_t lineSoFar) {
    const Mask refused = EncodedWordOpeners(w) | UntakenEscapes(x) |
                         SwitchesToTwoInTwo(x) | SwitchesToOneInOne(x) |
                         FirstsWithoutSecond(x, c) |
                         TwoByteTextOutsideJis(w, x) | SubjectHeaders(w, x);
    return refused != 0 || FirstLineTooLong(x, lineSoFar);
  }

  // --- Step 3: convert -------------------------------------------------------

  // The block with each pair's first byte a lead and its second a trail
  // (after the odd or even byte before it, which for byte 0 is the last of
  // the block before), and each lone CR or NUL that ends a line an LF.
  //
  //   byte       0123456789abcdef
  //   text2      .....1111.......   trails first: text2 is known before
  //   firsts     .....1.1........   the pairs are, which then decide leads
  //
  // Each lone CR or NUL becomes its LF in the input's bytes first: those
  // are then the block whose LFs are its line ends, which the store finds
  // without waiting for the pairs. The pairs read no line end (two-byte
  // text holds none, and a trail reads only the first byte of its pair).
  static Block WithLineFeeds(Block v, const Bytes& x) {
    const Mask toLf = x.ends & static_cast<Mask>(~x.lf);
    return toLf != 0 ? V::SetLineFeeds(v, toLf) : v;
  }
  static Block LineFeeds(const Window& w, const Bytes& x) {
    return WithLineFeeds(w.b, x);
  }
  static Block Convert(const Window& w, const Bytes& x, const Carry& c) {
    return WithLineFeeds(V::ConvertPairs(w.b, c.before, x.firsts, x.text2), x);
  }

  // --- Step 4: store ---------------------------------------------------------

  // The converted block at `q`, without its escapes and the CR of each CR
  // LF, a CR before each line end (kBlockStores); returns the end of its
  // output.
  //
  //   byte     0123456789abcdef
  //   v        ab.$B$"%`\r\nc...   (. an ESC; bytes 6..8 converted)
  //   kept     11...1111.111...
  //   ends     ..........1.....
  //   out      ab$"% \r\n c        (9 bytes)
  //
  // Where every line end is a CR LF within the block, the same bytes come
  // from keeping each CR: only a squeeze, no CRs put in. A CR at the last
  // byte whose LF opens the next block is left to that block, whose LF at
  // byte 0 gets it back. Each CR LF is two bytes of output either way, so
  // Commit counts them from `kept` and `ends` alike. A branch: in a file of
  // LF lines it is never taken, in one of CR LF lines nearly always.
  static unsigned char* Store(Block v, const Window& w, const Bytes& x,
                              unsigned char* q) {
    if (V::kKeepsCrOfCrLf && x.crOfCrLf != 0) {
      const auto lfsOfCrLf = static_cast<Mask>(x.crOfCrLf << 1);
      const auto crsKept = static_cast<Mask>(x.crOfCrLf & (kAllBytes >> 1));
      if ((x.ends & static_cast<Mask>(~lfsOfCrLf)) == 0) {
        return V::StoreKept(v, x.kept | crsKept, q);
      }
    }
    return V::StoreWithCr(v, LineFeeds(w, x), x.kept, x.ends, q);
  }

  // --- Step 5: commit the lines taken ----------------------------------------

  // The lines that end in the block at `p`, its output at `blockOut`, are
  // taken: `lineStart` (the first line not yet taken), `lineOut` (where its
  // output starts) and `mode` (the set it starts in) move past the last of
  // them. The line still open stays uncommitted, its output so far past
  // lineOut.
  static void Commit(const Bytes& x, const unsigned char* p,
                     unsigned char* blockOut, const unsigned char*& lineStart,
                     unsigned char*& lineOut, std::int32_t& mode) {
    // Selects, not a branch on whether a line ends in the block, which
    // in text goes either way as often.
    const bool any = x.ends != 0;
    const std::size_t last = V::LastBit(x.ends | 1);
    // Bytes 0..last (where last is the block's last byte, 2 << last is 0,
    // and one less all ones).
    const auto through = static_cast<Mask>((Mask{2} << last) - 1);
    const unsigned char* const start = p + last + 1;
    unsigned char* const output =
        blockOut + V::Count(x.kept & through) + V::Count(x.ends);
    // The set at that line end, not at the block's end.
    const std::int32_t set =
        ((x.inTwo >> last) & 1) != 0 ? kTwoByteSet : kOneByteSet;
    lineStart = any ? start : lineStart;
    lineOut = any ? output : lineOut;
    mode = any ? set : mode;
  }

  // --- Step 6: carry state to the next block ---------------------------------

  // The set at the last byte (L); an ESC at L - 1 or L leaves its last
  // bytes to the next block (E the ESC, k and f the two bytes after it); a
  // pair's first byte at L leaves its second, and the block (whose byte L
  // tells the second's trail):
  //
  //   byte         L-2 L-1 L | 0  1    (0 and 1 of the next block)
  //   ESC at L-1   .   E   k | f  .    escape = bit 0
  //   ESC at L     .   .   E | k  f    escape = bits 0 and 1
  static Carry CarryOn(const Window& w, const Bytes& x) {
    Carry c;
    c.set = static_cast<Mask>(Mask{0} - (x.inTwo >> kLastByte));
    c.escape =
        static_cast<Mask>((x.esc >> (kLastByte - 1)) | (x.esc >> kLastByte));
    c.pair = static_cast<Mask>(x.firsts >> kLastByte);
    c.before = w.b;
    return c;
  }

  // Walks the input a block at a time whatever the lines, so that the next
  // block's address never waits for this one's text, and nothing branches
  // on the text but the rare cases: which set each byte is in comes from a
  // prefix XOR of the escapes, which bytes start a pair from a carry through
  // each two-byte run, the escapes and the CR of each CR LF are squeezed
  // out, and each line end gets its CR, in the vocabulary's store. Each
  // block ends with the lines that end in it taken.
  //
  // A block that the walk refuses, the end of the input and the end of the
  // room go line by line through the block loop, which decides exactly;
  // then the walk starts again. Returning to the driver there instead would
  // leave the lines before a declined one in its block to the line loop,
  // which on real mail, where every message has such blocks in its header,
  // costs far more than the walk saves.
  static FastLinesResult Run(const unsigned char* in, std::size_t size,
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
      // The walk's state in locals whose address never leaves this loop:
      // `done` goes to TakeLine, and the compiler would reload it after
      // each store of the output, which may alias anything. Pointers, so
      // that few values stay live across a block (a 32-bit build has
      // seven registers for them).
      const unsigned char* p = in + done.consumed;
      unsigned char* q = out + done.written;
      const unsigned char* lineStart = p;
      unsigned char* lineOut = q;
      std::int32_t lineMode = doneMode;
      Carry carry;
      // All ones in the two-byte set: the set never decides a branch.
      carry.set = lineMode == kTwoByteSet ? kAllBytes : Mask{0};
      // The last block with kInputPastBlock bytes after it, and the last
      // output start with kRoom after it.
      const bool walks = size >= kBlock + kInputPastBlock && capacity >= kRoom;
      const unsigned char* const lastBlock =
          in + (walks ? size - kBlock - kInputPastBlock : 0);
      const unsigned char* const lastOut = out + (walks ? capacity - kRoom : 0);
      std::size_t resume = size;  // where the block walk may start again
      while (walks && p <= lastBlock && q <= lastOut) {
        const Window w{V::Load(p), V::Load(p + 1), V::Load(p + 2)};
        const auto lineSoFar = static_cast<std::size_t>(p - lineStart);
        const Bytes x = Classify(w, carry, lineSoFar);
        if (Refuses(w, x, carry, lineSoFar)) {
          resume = static_cast<std::size_t>(p - in) + kBlock;
          break;
        }
        unsigned char* const blockOut = q;
        q = Store(Convert(w, x, carry), w, x, q);
        Commit(x, p, blockOut, lineStart, lineOut, lineMode);
        carry = CarryOn(w, x);
        p += kBlock;
      }
      done.consumed = static_cast<std::size_t>(lineStart - in);
      done.written = static_cast<std::size_t>(lineOut - out);
      doneMode = lineMode;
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
};

}  // namespace kovrel
