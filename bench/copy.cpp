// The copy limit: reads a file in blocks of 256 KiB and writes each to
// standard output with kovrel's own writer, after widening a pipe there as
// kovrel does. Its time is what moving the bytes costs on this machine,
// with the block and pipe sizes of kovrel and none of the conversion.
//   copy FILE
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/standard_output.h"

namespace {

constexpr std::size_t kBlock = 256 << 10;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: copy FILE\n");
    return 2;
  }
  const int in = ::open(argv[1], O_RDONLY);
  if (in < 0) {
    std::perror(argv[1]);
    return 1;
  }
  kovrel::WidenStandardOutputPipe();
  std::vector<char> block(kBlock);
  for (;;) {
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
    if (have > 0) {
      const int error =
          kovrel::WriteStandardOutput(nullptr, block.data(), have);
      if (error != 0) {
        std::fprintf(stderr, "copy: cannot write: %s\n", std::strerror(error));
        return 1;
      }
    }
    if (have < kBlock) break;
  }
  ::close(in);
  return 0;
}
