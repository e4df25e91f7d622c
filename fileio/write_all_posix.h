// Writing a whole block to a POSIX descriptor, for every writer of the
// program.
#pragma once

#include <cstddef>

namespace kovrel::sys {

// Writes all `size` bytes, going on after an interruption or a short write.
// Returns 0, or the errno value of the failure; a write that takes nothing
// fails with EIO instead of being tried again for ever.
int WriteAll(int fd, const void* data, std::size_t size);

}  // namespace kovrel::sys
