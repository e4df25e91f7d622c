// The copy limit: reads a file in blocks of 256 KiB and writes each to
// standard output, widening a pipe there to 1 MiB as kovrel does. Its time
// is what moving the bytes costs on this machine, with the same block and
// pipe sizes as kovrel and none of the conversion.
//   copy FILE
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlock = 256 << 10;

void WidenPipe(int fd) {
#if defined(F_SETPIPE_SZ)
  constexpr int kPipeSize = 1 << 20;
  const int size = ::fcntl(fd, F_GETPIPE_SZ);
  // Only ever grown: a pipe someone made wider stays so.
  if (size >= 0 && size < kPipeSize) {
    ::fcntl(fd, F_SETPIPE_SZ, kPipeSize);
  }
#else
  (void)fd;
#endif
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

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
  WidenPipe(STDOUT_FILENO);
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
    if (have > 0 && !WriteAll(STDOUT_FILENO, block.data(), have)) {
      std::fprintf(stderr, "copy: cannot write: %s\n", std::strerror(errno));
      return 1;
    }
    if (have < kBlock) break;
  }
  ::close(in);
  return 0;
}
