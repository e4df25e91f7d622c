// Throughput of the three passes every line goes through, on typical lines
// of a saved Japanese mail.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/corpus.h"
#include "codepage/active_code_page.h"
#include "convert/line_decoder.h"
#include "fileio/file_object.h"

namespace {

constexpr std::uint32_t kLineCapacity = 4096;

// Mails of the mailbox corpus, about `size` bytes.
std::string Mailbox(std::size_t size) {
  kovrel::bench::Random random;
  std::string text;
  for (std::uint32_t number = 0; text.size() < size; ++number) {
    kovrel::bench::AppendMessage(random, number, text);
  }
  return text;
}

// About 1 MiB of the mailbox corpus as separate lines: varied enough that
// branch prediction does not learn them, small enough to stay in cache.
std::vector<std::string> TypicalLines() {
  const std::string text = Mailbox(1u << 20);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos;
       start = lf + 1) {
    lines.push_back(text.substr(start, lf - start));
  }
  return lines;
}

std::int64_t TotalBytes(const std::vector<std::string>& lines) {
  std::int64_t total = 0;
  for (const std::string& line : lines) {
    total += static_cast<std::int64_t>(line.size()) + 1;
  }
  return total;
}

void BM_ReadLine(benchmark::State& state) {
  // About 16 MiB of typical lines; each iteration reads the whole file.
  const std::string text = Mailbox(16u << 20);
  char path[] = "/tmp/kovrel_bench_XXXXXX";
  const int fd = mkstemp(path);
  std::FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (file == nullptr ||
      std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
      std::fclose(file) != 0) {
    state.SkipWithError("cannot write the scratch file");
    return;
  }
  kovrel::FileObject object;
  std::vector<char> line(kLineCapacity);
  for (auto _ : state) {
    state.PauseTiming();
    object.Open(path, kovrel::OpenInMemory | kovrel::OpenText |
                          kovrel::ShareRead);
    state.ResumeTiming();
    while (object.ReadLine(line.data(), kLineCapacity) > 1 ||
           !object.IsAtEnd()) {
      benchmark::DoNotOptimize(line.data());
    }
  }
  object.Close();
  std::remove(path);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadLine)->Unit(benchmark::kMillisecond);

void BM_DecodeEncodedWords(benchmark::State& state) {
  const std::vector<std::string> lines = TypicalLines();
  std::vector<char> out(kLineCapacity);
  for (auto _ : state) {
    for (const std::string& line : lines) {
      kovrel::DecodeEncodedWordsOfLength(line.data(), line.size(), out.data());
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * TotalBytes(lines));
}
BENCHMARK(BM_DecodeEncodedWords)->Unit(benchmark::kMicrosecond);

void BM_ConvertJisLine(benchmark::State& state) {
  kovrel::ActiveCodePage = 932;
  std::vector<std::string> lines = TypicalLines();
  // The input of this pass is already decoded.
  std::vector<char> decoded(kLineCapacity);
  for (std::string& line : lines) {
    kovrel::DecodeEncodedWords(line.c_str(), decoded.data());
    line = decoded.data();
  }
  std::vector<char> out(kLineCapacity);
  std::int32_t kanjiMode = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      kovrel::ConvertJisLineOfLength(line.data(), line.size(), out.data(),
                                     kanjiMode);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * TotalBytes(lines));
}
BENCHMARK(BM_ConvertJisLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
