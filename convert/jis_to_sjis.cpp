// Conversion of ISO-2022-JP text to Shift_JIS.
#include <array>
#include <cstddef>
#include <cstring>

#include "codepage/active_code_page.h"
#include "convert/byte_run.h"
#include "convert/line_decoder.h"

namespace kovrel {
namespace {

constexpr unsigned char kEsc = 0x1B;

constexpr bool InJisRange(unsigned b) { return b >= 0x21 && b <= 0x7E; }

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
  for (unsigned b = 0x21; b <= 0x7E; ++b) {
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

// Converts `count` bytes at `p` (an even number), taken as pairs, to
// Shift_JIS at `q` and returns the end of the output. Stops early, at the
// pair's first byte, where a pair starts with ESC. Each pair's two bytes
// are stored even when it is dropped, and then overwritten: the output
// never gets ahead of the input, so they stay within the caller's buffer.
unsigned char* ConvertPairs(const unsigned char*& p, std::size_t count,
                            unsigned char* q) {
  const unsigned char* const end = p + count;
  for (; p < end && p[0] != kEsc; p += 2) {
    const unsigned char lead = kPairTables.lead[p[0]];
    const unsigned char trail = kPairTables.trail[p[0] & 1][p[1]];
    q[0] = lead;
    q[1] = trail;
    q += (lead != 0 && trail != 0) ? 2 : 0;
  }
  return q;
}

// The same walk under other code pages, where a pair stays as it is.
unsigned char* CopyPairs(const unsigned char*& p, std::size_t count,
                         unsigned char* q) {
  const unsigned char* const end = p + count;
  for (; p < end && p[0] != kEsc; p += 2) {
    q[0] = p[0];
    q[1] = p[1];
    q += 2;
  }
  return q;
}

}  // namespace

std::uint32_t ConvertJisPair(std::uint32_t pair) {
  if (ActiveCodePage != 932) {
    return pair;
  }
  const std::uint32_t h = (pair >> 8) & 0xFF;
  const std::uint32_t l = pair & 0xFF;
  if (!InJisRange(h) || !InJisRange(l)) {
    return 0;
  }
  return kPairTables.lead[h] * 256u + kPairTables.trail[h & 1][l];
}

void ConvertJisLine(const char* in, char* out, std::int32_t& kanjiMode) {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  const unsigned char* const end = p + std::strlen(in);
  auto* q = reinterpret_cast<unsigned char*>(out);
  const bool toShiftJis = ActiveCodePage == 932;
  std::int32_t mode = kanjiMode;
  while (p < end) {
    if (mode != 1) {
      CopyUntil(p, end, q, kEsc);
    } else {
      // Escapes count only where a pair would start; an ESC in second place
      // is part of the pair before it.
      const std::size_t paired =
          static_cast<std::size_t>(end - p) & ~std::size_t{1};
      q = toShiftJis ? ConvertPairs(p, paired, q) : CopyPairs(p, paired, q);
      if (p + 1 == end && *p != kEsc) {
        // A lone first byte at the end of the line has no partner.
        if (!toShiftJis) {
          *q++ = *p;
        }
        break;
      }
    }
    if (p == end) {
      break;
    }
    // p is at an ESC, so p[1] exists, and p[2] whenever p[1] is not the
    // terminator.
    if (p[1] == '$' && (p[2] == 'B' || p[2] == '@')) {
      mode = 1;
      p += 3;
    } else if (p[1] == '(' && (p[2] == 'J' || p[2] == 'B')) {
      mode = 0;
      p += 3;
    } else {
      *q++ = *p++;
    }
  }
  kanjiMode = mode;
  *q = 0;
}

}  // namespace kovrel
