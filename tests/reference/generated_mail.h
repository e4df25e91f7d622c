// A mailbox for the line loop and its fused pass: mostly lines the kernels
// take, with every kind of line they decline mixed in (CR LF and lone CR
// among other ends, encoded words, a folded Subject, lines near the
// length limit, odd two-byte runs, unknown escapes, two-byte runs across
// lines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "reference/random_lines.h"

namespace kovrel::reference {

// About `size` bytes, the same for the same seed; lines end with `end`,
// but for a few ended by CR LF and by CR among the others.
std::string GeneratedMail(std::size_t size, std::uint64_t seed,
                          LineEnd end = LineEnd::kLf);

}  // namespace kovrel::reference
