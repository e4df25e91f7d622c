#include <fcntl.h>
#include <unistd.h>

#include "app/standard_output.h"
#include "fileio/write_all_posix.h"

namespace kovrel {

int WriteStandardOutput(void* /*context*/, const char* data, std::size_t size) {
  return sys::WriteAll(STDOUT_FILENO, data, size);
}

// A pipe holds 64 KiB as the system makes it, and a file's output is about
// the file's size: below this, the output fits the pipe as it stands and a
// wider one saves the reader no turn (doc/speed.md has the measurement).
constexpr std::uint64_t kWidenPipeFrom = 64 << 10;

void WidenStandardOutputPipe(std::uint64_t fileSize) {
#if defined(F_SETPIPE_SZ)
  if (fileSize < kWidenPipeFrom) {
    return;
  }
  constexpr int kPipeSize = 1 << 20;
  const int size = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
  if (size >= 0 && size < kPipeSize) {
    ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPipeSize);
  }
#endif
}

}  // namespace kovrel
