#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "app/standard_output.h"

namespace kovrel {

int WriteStandardOutput(void* /*context*/, const char* data,
                        std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

void WidenStandardOutputPipe() {
#if defined(F_SETPIPE_SZ)
  constexpr int kPipeSize = 1 << 20;
  const int size = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
  if (size >= 0 && size < kPipeSize) {
    ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPipeSize);
  }
#endif
}

}  // namespace kovrel
