// Conversion of ISO-2022-JP text to Shift_JIS.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "codepage/active_code_page.h"
#include "convert/jis_pairs_sse2.h"
#include "convert/jis_word.h"
#include "convert/line_decoder.h"
#include "convert/line_rules.h"
#include "convert/short_copy.h"
#include "simd/simd.h"

namespace kovrel {
namespace {

// The mapping of a pair split into one table for the first byte and one for
// the second (which depends on whether the first is odd), so that the
// conversion loop has no branches that the text decides. 0 marks a byte
// outside 0x21..0x7E; no valid result byte is 0.
struct PairTables {
  std::array<unsigned char, 256> lead{};
  std::array<std::array<unsigned char, 256>, 2> trail{};
};

constexpr PairTables MakePairTables() {
  PairTables t;
  for (unsigned b = kJisFirstByte; b <= kJisLastByte; ++b) {
    unsigned h = (b - 0x21) / 2 + 0x81;
    if (h > 0x9F) {
      h += 0x40;
    }
    t.lead[b] = static_cast<unsigned char>(h);
    t.trail[0][b] = static_cast<unsigned char>(b + 0x7E);
    t.trail[1][b] = static_cast<unsigned char>(b + (b <= 0x5F ? 0x1F : 0x20));
  }
  return t;
}
constexpr PairTables kPairTables = MakePairTables();

// Finds the ESC bytes of a line from a bit mask of 64 bytes at a time, so
// that going from one run to the next is a few operations on a register
// rather than a scan whose next step waits for the bytes it has loaded.
class EscFinder {
 public:
  EscFinder(const unsigned char* begin, const unsigned char* end)
      : begin_(begin), window_(begin), end_(end), escapes_(MaskOf(begin)) {}

  // The first ESC at or after `p`, or the end of the line.
  const unsigned char* Next(const unsigned char* p) {
    for (;;) {
      const auto offset = static_cast<std::size_t>(p - window_);
      if (offset < kWindow) {
        const std::uint64_t ahead = escapes_ & (~std::uint64_t{0} << offset);
        if (ahead != 0) {
          return window_ + std::countr_zero(ahead);
        }
      }
      if (end_ - window_ <= static_cast<std::ptrdiff_t>(kWindow)) {
        return end_;
      }
      window_ += kWindow;
      escapes_ = MaskOf(window_);
      if (p < window_) {
        p = window_;
      }
    }
  }

 private:
  static constexpr std::size_t kWindow = 64;

  // Bit i set when byte i of the window is ESC; reads only up to the end.
  std::uint64_t MaskOf(const unsigned char* p) const {
    const auto left = static_cast<std::size_t>(end_ - p);
    std::uint64_t mask = 0;
    std::size_t i = 0;
    const std::size_t stop = left < kWindow ? left : kWindow;
#if defined(KOVREL_SIMD_SSE2)
    const __m128i esc = _mm_set1_epi8(static_cast<char>(kEsc));
    for (; i < kWindow && left - i >= 16; i += 16) {
      mask |= std::uint64_t{EscBits(p + i, esc)} << i;
    }
    if (i < stop && end_ - begin_ >= 16) {
      // The line ends in this window: its last 16 bytes, the bytes before
      // `i` among them seen once more, and those before the window dropped.
      const std::ptrdiff_t at = (end_ - 16) - p;
      const std::uint64_t bits = EscBits(end_ - 16, esc);
      return mask | (at >= 0 ? bits << at : bits >> -at);
    }
#endif
    for (; i < stop; ++i) {
      mask |= std::uint64_t{p[i] == kEsc} << i;
    }
    return mask;
  }

#if defined(KOVREL_SIMD_SSE2)
  static unsigned EscBits(const unsigned char* p, __m128i esc) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, esc)));
  }
#endif

  const unsigned char* begin_;
  const unsigned char* window_;
  const unsigned char* end_;
  std::uint64_t escapes_;
};

// Copies `count` bytes. Blocks of 16 are stored whole, so a copy may store
// up to 15 bytes more than `count`: only where the input holds 16 bytes,
// and since the output never runs ahead of the input, within its buffer;
// they are overwritten later. Near the end of the line the rest is stored
// within the run: its last 16 bytes, or CopyFewerThan16.
unsigned char* CopyRun(const unsigned char* p, std::size_t count,
                       const unsigned char* end, unsigned char* q) {
  constexpr std::size_t kBlock = 16;
  std::size_t i = 0;
  for (; i < count && static_cast<std::size_t>(end - (p + i)) >= kBlock;
       i += kBlock) {
    std::memcpy(q + i, p + i, kBlock);
  }
  if (i >= count) {
    return q + count;
  }
  if (count >= kBlock) {
    // The last 16 bytes, some of them copied once more.
    std::memcpy(q + count - kBlock, p + count - kBlock, kBlock);
  } else {
    CopyFewerThan16(p + i, count - i, q + i);
  }
  return q + count;
}

#if defined(KOVREL_SIMD_SSE2)
// Bit i set when byte i of `block` is within 0x21..0x7E (signed compares:
// bytes from 0x80 up are negative, so outside).
unsigned InJisRangeBits(__m128i block) {
  const __m128i inRange =
      _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8(kJisFirstByte - 1)),
                    _mm_cmplt_epi8(block, _mm_set1_epi8(kJisLastByte + 1)));
  return static_cast<unsigned>(_mm_movemask_epi8(inRange));
}
#endif

// Converts `count` bytes, an even number, as JIS X 0208 pairs. A dropped
// pair's two bytes are stored too, and overwritten by what follows.
unsigned char* ConvertPairs(const unsigned char* p, std::size_t count,
                            unsigned char* q) {
  for (const unsigned char* const end = p + count; p < end; p += 2) {
    const unsigned char lead = kPairTables.lead[p[0]];
    const unsigned char trail = kPairTables.trail[p[0] & 1][p[1]];
    q[0] = lead;
    q[1] = trail;
    q += (lead != 0 && trail != 0) ? 2 : 0;
  }
  return q;
}

// The same, eight pairs at a time where the input holds 16 bytes. A block
// is stored whole even where the run ends inside it (the output never runs
// ahead of the input, so the store stays within the output's buffer); the
// bytes past the run are overwritten later. Near the end of the line the
// run's last 16 bytes are one block, where the run has them. A block with
// any byte outside 0x21..0x7E, where a pair may be dropped, and a short run
// at the end of the line go through the tables.
unsigned char* ConvertRun(const unsigned char* p, std::size_t count,
                          const unsigned char* end, unsigned char* q) {
#if defined(KOVREL_SIMD_SSE2)
  constexpr std::size_t kBlock = 16;
  const unsigned char* const start = p;
  while (count > 0) {
    if (static_cast<std::size_t>(end - p) < kBlock) {
      // No pair before `p` was dropped, so the output for the run's bytes
      // from `last` on starts as many bytes before `q`: the pairs there
      // are converted and stored once more, as they were.
      const std::size_t done = static_cast<std::size_t>(p - start);
      if (done + count >= kBlock) {
        const unsigned char* const last = p + count - kBlock;
        const __m128i block =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
        if (InJisRangeBits(block) == 0xFFFF) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(q + count - kBlock),
                           ConvertJisPairsSse2(block));
          return q + count;
        }
      }
      break;
    }
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const std::size_t take = count < kBlock ? count : kBlock;
    const unsigned wanted = (1u << take) - 1;  // take <= 16
    if ((InJisRangeBits(block) & wanted) != wanted) {
      break;
    }
    // A pair is one 16-bit lane: first byte low, second byte high.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), ConvertJisPairsSse2(block));
    p += take;
    q += take;
    count -= take;
  }
#else
  (void)end;
#endif
  return ConvertPairs(p, count, q);
}

}  // namespace

std::uint32_t ConvertJisPair(std::uint32_t pair) {
  if (ActiveCodePage != 932) {
    return pair;
  }
  const std::uint32_t h = (pair >> 8) & 0xFF;
  const std::uint32_t l = pair & 0xFF;
  // The tables' zero marks, as ConvertPairs reads them, so that a table
  // that marks the wrong bytes shows here too.
  const unsigned char lead = kPairTables.lead[h];
  const unsigned char trail = kPairTables.trail[h & 1][l];
  if (lead == 0 || trail == 0) {
    return 0;
  }
  return lead * 256u + trail;
}

unsigned char* ConvertTwoByteWord(const unsigned char* w, std::size_t size,
                                  unsigned char* q) {
  constexpr std::size_t kEscapes = 2 * kSwitchingEscapeLength;
  if (size < kEscapes || size % 2 != 0 || w[0] != kEsc ||
      SetOfEscape(w[1], w[2]) != kTwoByteSet) {
    return nullptr;
  }
  const unsigned char* const back = w + size - kSwitchingEscapeLength;
  if (back[0] != kEsc || SetOfEscape(back[1], back[2]) != kOneByteSet) {
    return nullptr;
  }
  const unsigned char* const pairs = w + kSwitchingEscapeLength;
  const std::size_t count = size - kEscapes;
#if defined(KOVREL_SIMD_SSE2)
  // Whole blocks, the last read and stored past the pairs: the caller
  // leaves room for that.
  constexpr std::size_t kBlock = 16;
  for (std::size_t i = 0; i < count; i += kBlock) {
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + i));
    const std::size_t take = count - i < kBlock ? count - i : kBlock;
    const unsigned wanted = (1u << take) - 1;  // take <= 16
    if ((InJisRangeBits(block) & wanted) != wanted) {
      return nullptr;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + i),
                     ConvertJisPairsSse2(block));
  }
  return q + count;
#else
  // A pair is kept only where both its bytes are in range: one dropped is
  // a pair outside the shape.
  unsigned char* const converted = ConvertPairs(pairs, count, q);
  return static_cast<std::size_t>(converted - q) == count ? converted : nullptr;
#endif
}

void ConvertJisLine(const char* in, char* out, std::int32_t& kanjiMode) {
  ConvertJisLine({in, std::strlen(in)}, out, kanjiMode);
}

// The text between two escapes is one run: copied in the one-byte set,
// converted pair by pair in the two-byte set, where an ESC counts only
// where a pair starts (in second place it belongs to the pair before it).
std::size_t ConvertJisLine(std::string_view in, char* out,
                           std::int32_t& kanjiMode) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const unsigned char* const end = p + in.size();
  auto* q = reinterpret_cast<unsigned char*>(out);
  // Under other code pages a pair is written as it stands.
  const bool toShiftJis = ActiveCodePage == 932;
  std::int32_t mode = kanjiMode;
  EscFinder escapes(p, end);
  while (p < end) {
    const unsigned char* const esc = escapes.Next(p);
    const auto run = static_cast<std::size_t>(esc - p);
    if (mode != kTwoByteSet || !toShiftJis) {
      // Outside code page 932 the two-byte set is copied as well; only the
      // odd byte at the end of the line below differs.
      q = CopyRun(p, run, end, q);
    } else {
      q = ConvertRun(p, run & ~std::size_t{1}, end, q);
    }
    p = esc;
    if (mode == kTwoByteSet && run % 2 == 1) {
      if (esc == end) {
        // A lone first byte at the end of the line has no partner: copied
        // above under other code pages, left out under 932.
        break;
      }
      // The odd byte pairs with this ESC, and the bytes after it are pairs.
      // Under 932 that pair is dropped: the ESC is outside 0x21..0x7E, so
      // ConvertPairs writes nothing for it.
      if (toShiftJis) {
        q = ConvertPairs(esc - 1, 2, q);
      } else {
        *q++ = *p;
      }
      ++p;
      continue;
    }
    if (p == end) {
      break;
    }
    // p is at an ESC. One that starts no switching escape, also one cut off
    // by the end of the line, is copied.
    const std::int32_t next =
        end - p < static_cast<std::ptrdiff_t>(kSwitchingEscapeLength)
            ? kNoSwitchingEscape
            : SetOfEscape(p[1], p[2]);
    if (next == kNoSwitchingEscape) {
      *q++ = *p++;
    } else {
      mode = next;
      p += kSwitchingEscapeLength;
    }
  }
  kanjiMode = mode;
  *q = 0;
  return static_cast<std::size_t>(q - reinterpret_cast<unsigned char*>(out));
}

}  // namespace kovrel
