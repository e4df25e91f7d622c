/*
 * Gives the kernel a private copy of the input and fresh output storage, calls it once, and copies
 * the result into an outcome that owns its bytes after both blocks are freed.
 */
#include "reference/kernel_run.h"

#include <cstring>
#include <memory>

namespace kovrel::reference {

KernelOutcome RunOnExactBlocks(FastLinesKernel kernel, std::string_view input,
                               std::size_t capacity, std::int32_t kanjiMode,
                               char slack) {
  const std::size_t size = input.size();
  const std::unique_ptr<unsigned char[]> in(
      new unsigned char[size + kFastLinesReadSlack]);
  // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
  if (size != 0) {
    std::memcpy(in.get(), input.data(), size);
  }
  std::memset(in.get() + size, static_cast<unsigned char>(slack),
              kFastLinesReadSlack);
  // Bytes a kernel may overwrite but must not leave as its output.
  const std::unique_ptr<unsigned char[]> out(new unsigned char[capacity]);
  std::memset(out.get(), 0xEE, capacity);
  KernelOutcome o;
  o.kanjiMode = kanjiMode;
  const FastLinesResult r =
      kernel(in.get(), size, out.get(), capacity, o.kanjiMode);
  o.consumed = r.consumed;
  o.written = r.written;
  // A count above the capacity stays visible in `written`, but copying that many bytes would read
  // past the block.
  if (r.written <= capacity) {
    o.output.assign(reinterpret_cast<const char*>(out.get()), r.written);
  }
  return o;
}

}  // namespace kovrel::reference
