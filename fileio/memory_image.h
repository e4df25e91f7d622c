// The block that holds a file's contents in memory mode, followed by
// kImageSlack zero bytes that may be read but are never part of the data.
#pragma once

#include <cstdint>

namespace kovrel {

// A block for `size` bytes of data and the slack after them, or null when
// none can be had. `size` is not 0.
unsigned char* AllocateMemoryImage(std::uint32_t size);
// Releases a block of AllocateMemoryImage (null is allowed).
void FreeMemoryImage(unsigned char* image);

}  // namespace kovrel
