// The Subject header of a generated mail, shared by the tests' mailboxes
// and the benchmark corpora: `head` ("Subject: "), a word and its line end,
// then `folds()` folded lines, each `blank(k)`, `word(k)` and a line end,
// for k from 1. The choices are made in that order, which the corpora's
// bytes depend on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kovrel::reference {

// word(k) and blank(k) give what goes into line k (0: the header's own
// line), end() a line end, folds() the number of folded lines.
template <typename Word, typename Folds, typename Blank, typename End>
void AppendFoldedSubject(std::string& out, std::string_view head, Word word,
                         Folds folds, Blank blank, End end) {
  out += head;
  out += word(0u);
  out += end();
  const std::uint32_t count = folds();
  for (std::uint32_t k = 1; k <= count; ++k) {
    out += blank(k);
    out += word(k);
    out += end();
  }
}

}  // namespace kovrel::reference
