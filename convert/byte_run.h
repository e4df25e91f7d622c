// Block copying of the plain bytes between the bytes a pass acts on, a word
// at a time, for the two passes of the line decoder.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kovrel {

// Copies the bytes from `p` up to the first `stop` byte or `end`, whichever
// comes first, to `q`, and advances both past what was copied. Reads
// nothing at or beyond `end`. It may store up to a word more than it copies,
// which stays within the output for callers whose output never runs ahead
// of their input: q - out <= p - in, with `out` as large as the input.
inline void CopyUntil(const unsigned char*& p, const unsigned char* end,
                      unsigned char*& q, unsigned char stop) {
  using Word = std::uintptr_t;
  constexpr Word kOnes = ~Word{0} / 0xFF;
  constexpr Word kLowBits = kOnes * 0x7F;
  constexpr Word kHighBits = kOnes * 0x80;
  const Word stops = kOnes * stop;
  while (static_cast<std::size_t>(end - p) >= sizeof(Word)) {
    Word word;
    std::memcpy(&word, p, sizeof word);
    std::memcpy(q, &word, sizeof word);
    const Word x = word ^ stops;
    // The top bit of each byte of x that is zero, i.e. of each `stop`;
    // exact, as no carry crosses from one byte into the next.
    const Word stopBits = ~(((x & kLowBits) + kLowBits) | x) & kHighBits;
    if (stopBits != 0) {
      const int first = (std::endian::native == std::endian::little
                             ? std::countr_zero(stopBits)
                             : std::countl_zero(stopBits)) /
                        8;
      p += first;
      q += first;
      return;
    }
    p += sizeof word;
    q += sizeof word;
  }
  while (p < end && *p != stop) {
    *q++ = *p++;
  }
}

}  // namespace kovrel
