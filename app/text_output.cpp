#include "app/text_output.h"

#include <cstring>

namespace kovrel {

void TextOutput::Write(const char* data, std::size_t size) {
  const char* end = data + size;
  while (data < end && error_ == 0) {
    const auto* lf = static_cast<const char*>(
        std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
    if (lf == nullptr) {
      Put(data, static_cast<std::size_t>(end - data));
      return;
    }
    Put(data, static_cast<std::size_t>(lf - data));
    Put("\r\n", 2);
    data = lf + 1;
  }
}

void TextOutput::Put(const char* data, std::size_t size) {
  if (size <= sizeof buffer_ - used_ && error_ == 0) {
    // The common case: the bytes fit.
    std::memcpy(buffer_ + used_, data, size);
    used_ += size;
    return;
  }
  while (size > 0 && error_ == 0) {
    // Flushing only a full buffer makes data larger than the free room leave in blocks of
    // kCapacity.
    if (used_ == sizeof buffer_ && !Flush()) {
      return;
    }
    std::size_t chunk = sizeof buffer_ - used_;
    if (chunk > size) {
      chunk = size;
    }
    std::memcpy(buffer_ + used_, data, chunk);
    used_ += chunk;
    data += chunk;
    size -= chunk;
  }
}

bool TextOutput::Flush() {
  if (error_ == 0 && used_ > 0) {
    error_ = sink_(context_, buffer_, used_);
  }
  // Emptied after a failure too: the unsent bytes are dropped, not retried.
  used_ = 0;
  return error_ == 0;
}

}  // namespace kovrel
