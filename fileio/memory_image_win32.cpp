/*
 * Keeps each image in one plain heap block, the data first and the zeroed slack right behind it,
 * so the data pointer is also the pointer to free.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fileio/file_object.h"
#include "fileio/memory_image.h"

namespace kovrel {

unsigned char* AllocateMemoryImage(std::uint32_t size) {
  if constexpr (sizeof(std::size_t) <= sizeof(std::uint32_t)) {
    // With a 32-bit size_t the sum below could wrap round to a tiny block.
    if (size > SIZE_MAX - kImageSlack) {
      return nullptr;
    }
  }
  auto* const image =
      static_cast<unsigned char*>(std::malloc(std::size_t{size} + kImageSlack));
  if (image != nullptr) {
    std::memset(image + size, 0, kImageSlack);
  }
  return image;
}

void FreeMemoryImage(unsigned char* image) { std::free(image); }

}  // namespace kovrel
