// Raw writes to the standard output handle: TextOutput has already turned
// LF into CR LF, so no C runtime text mode may translate a second time.
#include <cerrno>

#include <windows.h>

#include "app/standard_output.h"

namespace kovrel {

int ErrnoFromWriteError(unsigned long error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:  // the reader is gone, as under wine
      return EPIPE;
    default:
      return EIO;
  }
}

int WriteStandardOutput(void* /*context*/, const char* data, std::size_t size) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    return EBADF;  // the process was started without standard output
  }
  while (size > 0) {
    // WriteFile takes a 32-bit count.
    const DWORD chunk =
        size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(out, data, chunk, &written, nullptr)) {
      return ErrnoFromWriteError(GetLastError());
    }
    if (written == 0) {
      return EIO;  // would never finish
    }
    data += written;
    size -= written;
  }
  return 0;
}

void WidenStandardOutputPipe(std::uint64_t /*fileSize*/) {
}  // the system sizes its pipes itself

}  // namespace kovrel
