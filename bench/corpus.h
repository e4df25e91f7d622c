// The text of the benchmark corpora: lines of 20 to 120 bytes of ASCII
// with JIS X 0208 runs (about a third of the bytes two-byte), and saved
// mails whose headers carry folded, encoded Subjects. The same seed gives
// the same bytes on every machine.
#pragma once

#include <cstdint>
#include <string>

namespace kovrel::bench {

// A fixed-seed generator, so the corpus never depends on the library.
class Random {
 public:
  std::uint32_t Below(std::uint32_t n);
  std::uint32_t Between(std::uint32_t low, std::uint32_t high) {
    return low + Below(high - low + 1);
  }

 private:
  std::uint64_t state_ = 0x6B6F7672656Cull;
};

// Appends one line of body text, LF included.
void AppendTextLine(Random& random, std::string& out);

// Appends one mail: a separator line, headers with a folded, encoded
// Subject, a blank line, a body and a blank line.
void AppendMessage(Random& random, std::uint32_t number, std::string& out);

}  // namespace kovrel::bench
