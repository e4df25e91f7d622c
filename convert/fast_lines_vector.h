// The fused pass over blocks of a vector's width, shared by the kernels of
// the instruction sets. Each kernel's file, compiled with its own flags,
// instantiates FusedPass with the operations on one block, a type of its
// unnamed namespace (so that every instantiation stays within its file):
//
//   struct Ops {
//     using Block = ...;                     // one vector register
//     static constexpr std::size_t kWidth;   // bytes in a block: 16..64
//     static Block Load(const unsigned char* p);
//     static void Store(unsigned char* q, Block b);
//     static std::uint64_t Equal(Block b, unsigned char c);  // bit i: byte i
//     static std::uint64_t OutsideJis(Block b);  // not in 0x21..0x7E
//     static Block ConvertPairs(Block b);    // each 16-bit lane a JIS pair
//     static std::size_t FirstBit(std::uint64_t bits);  // optional
//   };
//
// Nothing here may use a library template or inline function: one
// instantiated with the flags of one instruction set could be the copy the
// linker keeps for every file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/fast_lines.h"
#include "convert/line_decoder.h"
#include "convert/line_rules.h"
#include "text/line_end.h"

namespace kovrel {

template <class Ops>
struct FusedPass {
  static constexpr std::size_t kWidth = Ops::kWidth;
  // MeasureLine's second load reaches kWidth bytes past a block that holds
  // the last byte there is; ConvertLine's stores reach kWidth - 1 bytes
  // past a line's output, before its CR LF.
  static_assert(kWidth <= kFastLinesReadSlack);
  static_assert(kWidth <= kFastLinesWriteSlack);
  // ConvertLine takes the two bytes after an ESC for the rest of it.
  static_assert(kSwitchingEscapeLength == 3);

  static std::uint64_t Below(std::size_t count) {
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
  }

  // An Ops whose masks fit 32 bits may give its own count: with 32-bit
  // words one of 64 bits is a library call.
  static std::size_t FirstBit(std::uint64_t bits) {
    if constexpr (requires { Ops::FirstBit(bits); }) {
      return Ops::FirstBit(bits);
    } else {
      return static_cast<std::size_t>(__builtin_ctzll(bits));
    }
  }

  // The length of the line at `line` (the offset of its line end: a byte
  // of kLineEndBytes), when the line ends below `limit` and no "=?" comes
  // before its end; else `kNoLine`.
  static constexpr std::size_t kNoLine = ~std::size_t{0};
  static std::size_t MeasureLine(const unsigned char* line, std::size_t limit) {
    for (std::size_t offset = 0; offset < limit; offset += kWidth) {
      const auto block = Ops::Load(line + offset);
      const auto next = Ops::Load(line + offset + 1);
      const std::uint64_t ends = LineEndMask(
          [block](unsigned char end) { return Ops::Equal(block, end); });
      const std::uint64_t refused = Ops::Equal(block, kEncodedWordStart[0]) &
                                    Ops::Equal(next, kEncodedWordStart[1]);
      if (ends != 0) {
        const std::size_t at = FirstBit(ends);
        if (offset + at >= limit || (refused & Below(at)) != 0) {
          return kNoLine;
        }
        return offset + at;
      }
      // No line end here: when the block reaches past `limit` the line is
      // refused anyway, so bytes beyond it may refuse it too.
      if (refused != 0) {
        return kNoLine;
      }
    }
    return kNoLine;
  }

  // Converts the `n` bytes of a measured line to `q`, then CR LF; returns
  // the end of the output, or nullptr when the line is not one to take.
  // Stores whole blocks: up to kWidth - 1 bytes past the line's output.
  static unsigned char* ConvertLine(const unsigned char* line, std::size_t n,
                                    unsigned char* q, std::int32_t& mode) {
    std::size_t at = 0;
    while (at < n) {
      const auto block = Ops::Load(line + at);
      const std::size_t left = n - at;
      std::uint64_t stops = Ops::Equal(block, kEsc);
      if (left < kWidth) {
        stops |= std::uint64_t{1} << left;
      }
      const std::size_t run = stops != 0 ? FirstBit(stops) : kWidth;
      // In the two-byte set a run must be whole pairs where an escape or
      // the line ends it. The set decides a branch: it changes at every
      // escape, a pattern that branch prediction follows, and one-byte runs
      // then skip the pair arithmetic (measured faster than storing a select
      // of both).
      const bool twoByte = mode == kTwoByteSet;
      if (twoByte && ((Ops::OutsideJis(block) & Below(run)) != 0 ||
                      (stops != 0 && run % 2 != 0))) {
        return nullptr;
      }
      if (twoByte) {
        Ops::Store(q, Ops::ConvertPairs(block));
      } else {
        Ops::Store(q, block);
      }
      q += run;
      at += run;
      if (stops == 0 || at == n) {
        continue;
      }
      // At an ESC. The two bytes after it may be the line end or the byte
      // past it (readable: the slack); no switching escape holds a line
      // end, so such an ESC is declined.
      const std::int32_t next = SetOfTakenEscape(line[at + 1], line[at + 2]);
      if (next == kNoSwitchingEscape) {
        return nullptr;
      }
      mode = next;
      at += kSwitchingEscapeLength;
    }
    q[0] = kCarriageReturn;
    q[1] = kLineFeed;
    return q + 2;
  }

  // Takes the line at in[result.consumed] when it is one to take: its
  // output goes to out[result.written], and `result` and `kanjiMode` move
  // past it. Returns whether it did.
  static bool TakeLine(const unsigned char* in, std::size_t size,
                       unsigned char* out, std::size_t capacity,
                       FastLinesResult& result, std::int32_t& kanjiMode) {
    const unsigned char* const line = in + result.consumed;
    const std::size_t left = size - result.consumed;
    const std::size_t n =
        MeasureLine(line, left < kFastLinesMaxLine ? left : kFastLinesMaxLine);
    if (n == kNoLine ||
        capacity - result.written < n + 2 + kFastLinesWriteSlack ||
        StartsWithSubjectHeader(line, n)) {
      return false;
    }
    const std::size_t endLength = LineEndLength(line + n, left - n);
    if (endLength == 0) {
      return false;
    }
    std::int32_t mode = kanjiMode;
    unsigned char* const end = ConvertLine(line, n, out + result.written, mode);
    if (end == nullptr) {
      return false;
    }
    kanjiMode = mode;
    result.written = static_cast<std::size_t>(end - out);
    result.consumed += n + endLength;
    return true;
  }

  static FastLinesResult Run(const unsigned char* in, std::size_t size,
                             unsigned char* out, std::size_t capacity,
                             std::int32_t& kanjiMode) {
    FastLinesResult result{0, 0};
    while (result.consumed < size &&
           TakeLine(in, size, out, capacity, result, kanjiMode)) {
    }
    return result;
  }
};

}  // namespace kovrel
