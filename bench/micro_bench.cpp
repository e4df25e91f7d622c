// Throughput of the three passes every line goes through, on typical lines
// of a saved Japanese mail, and of the fused pass with each kernel.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/corpus.h"
#include "codepage/active_code_page.h"
#include "convert/fast_lines.h"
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
      kovrel::DecodeEncodedWords({line.data(), line.size()}, out.data());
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
      kovrel::ConvertJisLine({line.data(), line.size()}, out.data(),
                                     kanjiMode);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * TotalBytes(lines));
}
BENCHMARK(BM_ConvertJisLine)->Unit(benchmark::kMicrosecond);

// Lines of the text corpus, about `size` bytes.
std::string Text(std::size_t size) {
  kovrel::bench::Random random;
  std::string text;
  while (text.size() < size) {
    kovrel::bench::AppendTextLine(random, text);
  }
  return text;
}

// The fused pass as the driver calls it: from each line on, the kernel
// takes what it can; a line it declines is stepped over (the line loop's
// work, not counted here beyond finding its end). The output goes to a
// buffer of 256 KiB, emptied when full as a write would empty it.
void BM_FusedPass(benchmark::State& state, kovrel::FastLinesKernel kernel,
                  const std::string* corpus) {
  kovrel::ActiveCodePage = 932;
  std::vector<unsigned char> in(corpus->size() + kovrel::kFastLinesReadSlack);
  std::memcpy(in.data(), corpus->data(), corpus->size());
  const std::size_t size = corpus->size();
  std::vector<unsigned char> out(256 << 10);
  std::size_t taken = 0;
  for (auto _ : state) {
    std::int32_t kanjiMode = 0;
    std::size_t position = 0;
    std::size_t used = 0;
    taken = 0;
    while (position < size) {
      if (out.size() - used < 8192) {
        benchmark::DoNotOptimize(out.data());
        used = 0;
      }
      const kovrel::FastLinesResult r =
          kernel(in.data() + position, size - position, out.data() + used,
                 out.size() - used, kanjiMode);
      position += r.consumed;
      used += r.written;
      taken += r.consumed;
      // Stopped by a line, not for room: the line loop takes it.
      if (out.size() - used >= kovrel::kFastLinesMaxLine + 2 +
                                     kovrel::kFastLinesWriteSlack) {
        const void* lf = std::memchr(in.data() + position, '\n', size - position);
        position = lf != nullptr
                       ? static_cast<std::size_t>(
                             static_cast<const unsigned char*>(lf) - in.data()) + 1
                       : size;
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
  char label[64];
  std::snprintf(label, sizeof label, "%.1f%% taken",
                100.0 * static_cast<double>(taken) / static_cast<double>(size));
  state.SetLabel(label);
}

}  // namespace

int main(int argc, char** argv) {
  // A few MiB of each corpus: past the caches, as a long file would be.
  static const std::string text = Text(4u << 20);
  static const std::string mailbox = Mailbox(4u << 20);
  for (const kovrel::FastLinesKernelInfo& info :
       kovrel::AvailableFastLinesKernels()) {
    for (const auto& [name, corpus] :
         {std::pair{"text", &text}, std::pair{"mailbox", &mailbox}}) {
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
