// The fused pass kernels side by side, for builds without Google Benchmark
// (the Windows program, run under wine): each kernel's pass over a few MiB
// of each corpus in memory, then the whole conversion of FILE as the
// program does it (open into memory, convert, output discarded) with each
// kernel pinned and with the one the program chooses.
//   kernel_timing [FILE [ROUNDS]]
// The passes run each kernel's rounds together, kernel after kernel; the
// whole conversions go over the kernels in turn each round, so that a busy
// moment of the machine falls on all of them. The best round of each is
// shown.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include "app/convert_file.h"
#include "app/text_output.h"
#include "bench/corpus.h"
#include "bench/fused_pass.h"
#include "codepage/active_code_page.h"
#include "convert/fast_lines.h"
#include "convert/fast_lines_kernels.h"
#include "fileio/file_object.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// User CPU time of this process so far, in seconds.
double UserSeconds() {
#if defined(_WIN32)
  FILETIME created;
  FILETIME exited;
  FILETIME kernel;
  FILETIME user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel,
                       &user)) {
    return 0;
  }
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(user.dwHighDateTime) << 32) |
      user.dwLowDateTime;
  return static_cast<double>(ticks) * 1e-7;
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
#endif
}

int Discard(void* /*context*/, const char* /*data*/, std::size_t /*size*/) {
  return 0;
}

const char* ActiveKernelName() {
  for (const kovrel::BuiltFastLinesKernel& built :
       kovrel::BuiltFastLinesKernels()) {
    if (built.info.kernel == kovrel::ActiveFastLinesKernel()) {
      return built.info.name;
    }
  }
  return "?";
}

void TimePasses(const std::vector<kovrel::FastLinesKernelInfo>& built,
                int rounds) {
  using kovrel::bench::PassInput;
  const std::string mail = kovrel::bench::MailCorpus(4u << 20);
  const struct {
    const char* name;
    PassInput input;
  } corpora[] = {{"text", PassInput(kovrel::bench::TextCorpus(4u << 20))},
                 {"mailbox", PassInput(kovrel::bench::MailboxCorpus(4u << 20))},
                 {"mail-lf", PassInput(mail)},
                 {"mail-crlf", PassInput(kovrel::bench::WithCrLf(mail))}};
  // The AVX2 walk of the other block width, beside the build's own.
  std::vector<kovrel::FastLinesKernelInfo> kernels = built;
  if (const kovrel::FastLinesKernelInfo* other =
          kovrel::RunnableAvx2OtherWidthKernel()) {
    kernels.push_back(*other);
  }
  std::printf(
      "fused pass over 4 MiB in memory, GB/s (10^9 bytes a second), "
      "best of %d:\n%-8s",
      rounds, "kernel");
  for (const auto& corpus : corpora) {
    std::printf(" %10s", corpus.name);
  }
  std::printf("\n");
  for (const kovrel::FastLinesKernelInfo& info : kernels) {
    std::printf("%-8s", info.name);
    for (const auto& corpus : corpora) {
      double best = 1e30;
      for (int round = 0; round < rounds; ++round) {
        const Clock::time_point start = Clock::now();
        kovrel::bench::RunFusedPass(info.kernel, corpus.input);
        const double took = Seconds(Clock::now() - start);
        if (took < best) best = took;
      }
      std::printf(" %10.2f",
                  static_cast<double>(corpus.input.size()) / best * 1e-9);
    }
    std::printf("\n");
  }
}

struct Timing {
  std::string name;
  double user = 1e30;
  double wall = 1e30;
};

// One conversion of `path` as the program does it, with the active kernel.
bool ConvertOnce(const char* path, Timing& timing) {
  // On the heap: the buffer is large for a stack frame.
  auto out = std::make_unique<kovrel::TextOutput>(Discard, nullptr);
  const double userStart = UserSeconds();
  const Clock::time_point start = Clock::now();
  kovrel::FileObject file;
  if (!file.Open(path,
                 kovrel::OpenInMemory | kovrel::OpenText | kovrel::ShareRead)) {
    return false;
  }
  kovrel::ConvertFile(file, *out);
  out->Flush();
  file.Close();
  const double wall = Seconds(Clock::now() - start);
  const double user = UserSeconds() - userStart;
  if (wall < timing.wall) timing.wall = wall;
  if (user < timing.user) timing.user = user;
  return true;
}

int TimeConversions(const std::vector<kovrel::FastLinesKernelInfo>& kernels,
                    const char* path, int rounds) {
  std::vector<Timing> timings(kernels.size() + 1);
  kovrel::SelectFastLinesKernel();
  timings.back().name = std::string("chosen (") + ActiveKernelName() + ")";
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k <= kernels.size(); ++k) {
      if (k < kernels.size()) {
        kovrel::PinFastLinesKernelForTesting(kernels[k].name);
        timings[k].name = kernels[k].name;
      } else {
        kovrel::SelectFastLinesKernel();
      }
      if (!ConvertOnce(path, timings[k])) {
        std::fprintf(stderr, "kernel_timing: cannot open %s\n", path);
        return 1;
      }
    }
  }
  std::printf(
      "\nwhole conversion of %s, output discarded, best of %d:\n"
      "%-16s %8s %8s\n",
      path, rounds, "kernel", "user s", "wall s");
  for (const Timing& t : timings) {
    std::printf("%-16s %8.3f %8.3f\n", t.name.c_str(), t.user, t.wall);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3) {
    std::fprintf(stderr, "usage: kernel_timing [FILE [ROUNDS]]\n");
    return 2;
  }
  const int rounds = argc == 3 ? std::atoi(argv[2]) : 5;
  if (rounds <= 0) {
    std::fprintf(stderr, "kernel_timing: bad number of rounds %s\n", argv[2]);
    return 2;
  }
  kovrel::ActiveCodePage = 932;
  const std::vector<kovrel::FastLinesKernelInfo> kernels =
      kovrel::bench::KernelsToTime("kernel_timing");
  TimePasses(kernels, rounds * 4);
  return argc >= 2 ? TimeConversions(kernels, argv[1], rounds) : 0;
}
