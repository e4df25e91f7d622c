#include <fcntl.h>
#include <unistd.h>

#include "app/standard_output.h"
#include "fileio/write_all_posix.h"

namespace kovrel {

int WriteStandardOutput(void* /*context*/, const char* data,
                        std::size_t size) {
  return sys::WriteAll(STDOUT_FILENO, data, size);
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
