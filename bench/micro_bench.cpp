// Throughput of the three passes every line goes through, on typical lines
// of a saved Japanese mail, and of the fused pass with each kernel on each
// corpus. Throughput is the counter "bytes" in decimal units: its G/s are
// GB/s, 10^9 bytes a second (the library's own bytes_per_second counts
// GiB).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/corpus.h"
#include "bench/fused_pass.h"
#include "codepage/active_code_page.h"
#include "convert/fast_lines.h"
#include "convert/line_decoder.h"
#include "convert/line_rules.h"
#include "fileio/file_object.h"

namespace {

using kovrel::kLineCapacity;  // as the line loop reads

void SetBytes(benchmark::State& state, std::int64_t bytesPerIteration) {
  state.counters["bytes"] = benchmark::Counter(
      static_cast<double>(state.iterations() * bytesPerIteration),
      benchmark::Counter::kIsRate, benchmark::Counter::OneK::kIs1000);
}

// About 1 MiB of the mailbox corpus as separate lines: varied enough that
// branch prediction does not learn them, small enough to stay in cache.
std::vector<std::string> TypicalLines() {
  const std::string text = kovrel::bench::MailboxCorpus(1u << 20);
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
  const std::string text = kovrel::bench::MailboxCorpus(16u << 20);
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
    object.Open(path,
                kovrel::OpenInMemory | kovrel::OpenText | kovrel::ShareRead);
    state.ResumeTiming();
    while (object.ReadLine(line.data(), kLineCapacity) > 1 ||
           !object.IsAtEnd()) {
      benchmark::DoNotOptimize(line.data());
    }
  }
  object.Close();
  std::remove(path);
  SetBytes(state, static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadLine)->Unit(benchmark::kMillisecond);

void BM_DecodeEncodedWords(benchmark::State& state) {
  const std::vector<std::string> lines = TypicalLines();
  std::vector<char> out(kLineCapacity);
  for (auto _ : state) {
    for (const std::string& line : lines) {
      kovrel::DecodeEncodedWords({line.data(), line.size()}, out.data());
      benchmark::DoNotOptimize(out.data());
    }
  }
  SetBytes(state, TotalBytes(lines));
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
      kovrel::ConvertJisLine({line.data(), line.size()}, out.data(), kanjiMode);
      benchmark::DoNotOptimize(out.data());
    }
  }
  SetBytes(state, TotalBytes(lines));
}
BENCHMARK(BM_ConvertJisLine)->Unit(benchmark::kMicrosecond);

void BM_FusedPass(benchmark::State& state, kovrel::FastLinesKernel kernel,
                  const kovrel::bench::PassInput* corpus) {
  kovrel::ActiveCodePage = 932;
  std::size_t taken = 0;
  for (auto _ : state) {
    taken = kovrel::bench::RunFusedPass(kernel, *corpus);
    benchmark::ClobberMemory();
  }
  SetBytes(state, static_cast<std::int64_t>(corpus->size()));
  char label[64];
  std::snprintf(label, sizeof label, "%.1f%% taken",
                100.0 * static_cast<double>(taken) /
                    static_cast<double>(corpus->size()));
  state.SetLabel(label);
}

}  // namespace

int main(int argc, char** argv) {
  // A few MiB of each corpus: past the first two cache levels, though within
  // a large last-level cache (a whole file comes from memory).
  using kovrel::bench::PassInput;
  static const PassInput text(kovrel::bench::TextCorpus(4u << 20));
  static const PassInput mailbox(kovrel::bench::MailboxCorpus(4u << 20));
  static const std::string mail = kovrel::bench::MailCorpus(4u << 20);
  static const PassInput mailLf(mail);
  static const PassInput mailCrLf(kovrel::bench::WithCrLf(mail));
  for (const kovrel::FastLinesKernelInfo& info :
       kovrel::bench::KernelsToTime("micro_bench")) {
    for (const auto& [name, corpus] :
         {std::pair{"text", &text}, std::pair{"mailbox", &mailbox},
          std::pair{"mail-lf", &mailLf}, std::pair{"mail-crlf", &mailCrLf}}) {
      benchmark::RegisterBenchmark(
          ("BM_FusedPass/" + std::string(info.name) + "/" + name).c_str(),
          BM_FusedPass, info.kernel, corpus)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
