// The text of the benchmark corpora: lines of 20 to 120 bytes of ASCII
// with JIS X 0208 runs (about a third of the bytes two-byte), saved mails
// whose headers carry folded, encoded Subjects, and mails as they arrive,
// with the full set of headers and mostly Japanese bodies. The same seed
// gives the same bytes on every machine.
#pragma once

#include <cstddef>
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

// Appends one mail as a mail program saves it, LF line ends: a separator
// line, two Received headers folded with a tab, Message-ID, Date, a From
// with an encoded name, To, a Subject of two to four encoded words folded
// over as many lines, the MIME headers (7bit ISO-2022-JP), a blank line
// and 10 to 60 lines of Japanese text in paragraphs.
void AppendMail(Random& random, std::uint32_t number, std::string& out);

// The first `size` bytes or a little more of each corpus, whole lines or
// mails: the start of what make_corpus writes.
std::string TextCorpus(std::size_t size);
std::string MailboxCorpus(std::size_t size);
std::string MailCorpus(std::size_t size);

// `text` with every LF turned into CR LF.
std::string WithCrLf(const std::string& text);

}  // namespace kovrel::bench
