#include <unistd.h>

#include "app/standard_output.h"
#include "fileio/write_all_posix.h"

namespace kovrel {

int WriteStandardOutput(void* /*context*/, const char* data,
                        std::size_t size) {
  return sys::WriteAll(STDOUT_FILENO, data, size);
}

}  // namespace kovrel
