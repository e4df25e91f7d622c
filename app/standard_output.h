// The sink that sends a TextOutput's blocks to the process's standard output.
#pragma once

#include <cstddef>

namespace kovrel {

// A TextOutput::Sink; the context is unused.
int WriteStandardOutput(void* context, const char* data, std::size_t size);

}  // namespace kovrel
