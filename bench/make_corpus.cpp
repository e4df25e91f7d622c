// Writes one of the two benchmark corpora, the same bytes on every run:
//   make_corpus text OUT [MEGABYTES]      plain ISO-2022-JP text
//   make_corpus mailbox OUT [MEGABYTES]   saved mails with folded, encoded
//                                         Subjects
// 100 MiB unless told otherwise.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/corpus.h"

using kovrel::bench::Random;

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 ||
      (std::strcmp(argv[1], "text") != 0 &&
       std::strcmp(argv[1], "mailbox") != 0)) {
    std::fprintf(stderr, "usage: make_corpus text|mailbox OUT [MEGABYTES]\n");
    return 2;
  }
  const bool mailbox = std::strcmp(argv[1], "mailbox") == 0;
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
  std::uint64_t written = 0;
  std::uint32_t number = 0;
  while (written < size) {
    chunk.clear();
    while (chunk.size() < (1u << 20)) {
      if (mailbox) {
        kovrel::bench::AppendMessage(random, number++, chunk);
      } else {
        kovrel::bench::AppendTextLine(random, chunk);
      }
    }
    if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
      std::perror(argv[2]);
      std::fclose(file);
      return 1;
    }
    written += chunk.size();
  }
  if (std::fclose(file) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
