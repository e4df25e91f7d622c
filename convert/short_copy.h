// A copy of fewer than 16 bytes in two pieces that may overlap, for the
// last bytes of a run or a line, where a whole block would read or store
// past them: the length picks one of three ways, and no loop runs. Internal
// linkage, so that a file built for a wider instruction set may use it.
#pragma once

#include <cstddef>
#include <cstring>

namespace kovrel {

// Copies the `count` (< 16) bytes at `p` to `q`, touching no other byte.
static inline void CopyFewerThan16(const unsigned char* p, std::size_t count,
                                   unsigned char* q) {
  if (count >= 8) {
    std::memcpy(q, p, 8);
    std::memcpy(q + count - 8, p + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(q, p, 4);
    std::memcpy(q + count - 4, p + count - 4, 4);
  } else if (count > 0) {
    // 1, 2 or 3 bytes: the first, the middle and the last.
    q[0] = p[0];
    q[count / 2] = p[count / 2];
    q[count - 1] = p[count - 1];
  }
}

}  // namespace kovrel
