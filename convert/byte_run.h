// Block copying of the plain bytes between the bytes a pass acts on, a word
// at a time, for the two passes of the line decoder.
#pragma once

#include <cstdint>
#include <cstring>

namespace kovrel {

// Copies the bytes from `p` up to the first `stop` byte or `end`, whichever
// comes first, to `q`, and advances both past what was copied. Reads and
// writes nothing beyond the bytes copied and the `stop` byte found.
inline void CopyUntil(const unsigned char*& p, const unsigned char* end,
                      unsigned char*& q, unsigned char stop) {
  using Word = std::uintptr_t;
  constexpr Word kOnes = ~Word{0} / 0xFF;
  constexpr Word kHighBits = kOnes * 0x80;
  const Word stops = kOnes * stop;
  while (static_cast<std::size_t>(end - p) >= sizeof(Word)) {
    Word word;
    std::memcpy(&word, p, sizeof word);
    const Word x = word ^ stops;
    // Nonzero exactly when some byte of x is zero, i.e. equals `stop`.
    if (((x - kOnes) & ~x & kHighBits) != 0) {
      break;
    }
    std::memcpy(q, &word, sizeof word);
    p += sizeof word;
    q += sizeof word;
  }
  while (p < end && *p != stop) {
    *q++ = *p++;
  }
}

}  // namespace kovrel
