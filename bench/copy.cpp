// The copy limit: reads a file in blocks of 256 KiB and writes each to
// standard output with kovrel's own writer, after widening a pipe there as
// kovrel does. Its time is what moving the bytes costs on this machine,
// with the block and pipe sizes of kovrel and none of the conversion.
// Given TIMES, it appends to it one line of milliseconds: the reads, then
// the writes (which wait for the pipe's reader).
//   copy FILE [TIMES]
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/standard_output.h"

namespace {

constexpr std::size_t kBlock = 256 << 10;

double Now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) +
         static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: copy FILE [TIMES]\n");
    return 2;
  }
  const int in = ::open(argv[1], O_RDONLY);
  if (in < 0) {
    std::perror(argv[1]);
    return 1;
  }
  struct stat status {};
  const std::uint64_t size = ::fstat(in, &status) == 0
                                 ? static_cast<std::uint64_t>(status.st_size)
                                 : 0;
  kovrel::WidenStandardOutputPipe(size);
  std::vector<char> block(kBlock);
  double readSeconds = 0;
  double writeSeconds = 0;
  for (;;) {
    const double readStart = Now();
    // A full block each time where the file has it, as kovrel's writes are.
    std::size_t have = 0;
    while (have < kBlock) {
      const ssize_t n = ::read(in, block.data() + have, kBlock - have);
      if (n < 0) {
        if (errno == EINTR) continue;
        std::perror(argv[1]);
        return 1;
      }
      if (n == 0) break;
      have += static_cast<std::size_t>(n);
    }
    const double writeStart = Now();
    readSeconds += writeStart - readStart;
    if (have > 0) {
      const int error =
          kovrel::WriteStandardOutput(nullptr, block.data(), have);
      writeSeconds += Now() - writeStart;
      if (error != 0) {
        std::fprintf(stderr, "copy: cannot write: %s\n", std::strerror(error));
        return 1;
      }
    }
    if (have < kBlock) break;
  }
  ::close(in);
  if (argc == 3) {
    std::FILE* times = std::fopen(argv[2], "a");
    if (times == nullptr) {
      std::perror(argv[2]);
      return 1;
    }
    std::fprintf(times, "%.3f %.3f\n", readSeconds * 1e3, writeSeconds * 1e3);
    std::fclose(times);
  }
  return 0;
}
