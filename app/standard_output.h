// The sink that sends a TextOutput's blocks to the process's standard output.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kovrel {

// A TextOutput::Sink; the context is unused.
int WriteStandardOutput(void* context, const char* data, std::size_t size);

// When standard output is a pipe smaller than 1 MiB and the file of
// `fileSize` bytes is large enough to gain from it, asks the system to make
// the pipe that large, so that kovrel and the reader take turns less often.
// A refusal, or an output that is no pipe, leaves everything as it was.
void WidenStandardOutputPipe(std::uint64_t fileSize);

#if defined(_WIN32)
// The errno value that names a failed write's GetLastError code in the
// message main prints.
int ErrnoFromWriteError(unsigned long error);
#endif

}  // namespace kovrel
