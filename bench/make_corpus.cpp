// Writes one of the benchmark corpora, the same bytes on every run:
//   make_corpus text OUT [MEGABYTES]       plain ISO-2022-JP text
//   make_corpus mailbox OUT [MEGABYTES]    saved mails with folded, encoded
//                                          Subjects
//   make_corpus mail-lf OUT [MEGABYTES]    mails with the full set of headers
//   make_corpus mail-crlf OUT [MEGABYTES]  the same mails with CR LF line ends
// 100 MiB unless told otherwise (for the mails, their LF form).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/corpus.h"

using kovrel::bench::Random;

namespace {

enum class Kind { kText, kMailbox, kMailLf, kMailCrLf };

bool KindOf(const char* name, Kind& kind) {
  static constexpr struct {
    const char* name;
    Kind kind;
  } kKinds[] = {{"text", Kind::kText},
                {"mailbox", Kind::kMailbox},
                {"mail-lf", Kind::kMailLf},
                {"mail-crlf", Kind::kMailCrLf}};
  for (const auto& k : kKinds) {
    if (std::strcmp(name, k.name) == 0) {
      kind = k.kind;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Kind kind{};
  if (argc < 3 || argc > 4 || !KindOf(argv[1], kind)) {
    std::fprintf(stderr,
                 "usage: make_corpus text|mailbox|mail-lf|mail-crlf OUT "
                 "[MEGABYTES]\n");
    return 2;
  }
  const long megabytes = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 100;
  if (megabytes <= 0) {
    std::fprintf(stderr, "make_corpus: bad size %s\n", argv[3]);
    return 2;
  }
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  const std::uint64_t size = static_cast<std::uint64_t>(megabytes) << 20;
  Random random;
  std::string chunk;
  std::uint64_t made = 0;
  std::uint32_t number = 0;
  while (made < size) {
    chunk.clear();
    while (chunk.size() < (1u << 20)) {
      switch (kind) {
        case Kind::kText:
          kovrel::bench::AppendTextLine(random, chunk);
          break;
        case Kind::kMailbox:
          kovrel::bench::AppendMessage(random, number++, chunk);
          break;
        case Kind::kMailLf:
        case Kind::kMailCrLf:
          kovrel::bench::AppendMail(random, number++, chunk);
          break;
      }
    }
    // Counted before the CRs go in, so both line ends hold the same mails.
    made += chunk.size();
    if (kind == Kind::kMailCrLf) {
      chunk = kovrel::bench::WithCrLf(chunk);
    }
    if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
      std::perror(argv[2]);
      std::fclose(file);
      return 1;
    }
  }
  if (std::fclose(file) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
