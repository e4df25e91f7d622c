// Buffered output that turns every LF into CR LF, as a text-mode stream
// does, and hands the bytes to a sink in large blocks.
#pragma once

#include <cstddef>
#include <span>

namespace kovrel {

class TextOutput {
 public:
  // Writes `size` bytes somewhere; returns 0 or the errno-style reason it
  // could not.
  using Sink = int (*)(void* context, const char* data, std::size_t size);

  // Bytes the buffer holds; a full buffer goes to the sink in one write.
  static constexpr std::size_t kCapacity = 256 * 1024;

  TextOutput(Sink sink, void* context) : sink_(sink), context_(context) {}

  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  void Write(const char* data, std::size_t size);
  void WriteLineBreak() { Put("\r\n", 2); }
  // The free end of the buffer, for a writer that stores finished output
  // bytes (line breaks already CR LF) there itself and then reports them
  // with Commit. Flushes first when fewer than `wanted` bytes are free;
  // empty once a write has failed.
  std::span<unsigned char> Reserve(std::size_t wanted) {
    if (sizeof buffer_ - used_ < wanted) {
      Flush();
    }
    if (error_ != 0) {
      return {};
    }
    return {reinterpret_cast<unsigned char*>(buffer_) + used_,
            sizeof buffer_ - used_};
  }
  // Takes the first `written` bytes of the last Reserve as output.
  void Commit(std::size_t written) { used_ += written; }
  // Hands everything buffered to the sink; false once any write failed.
  bool Flush();
  // 0, or the reason of the first failed write; nothing is written after it.
  int Error() const { return error_; }

 private:
  void Put(const char* data, std::size_t size);

  Sink sink_;
  void* context_;
  int error_ = 0;
  std::size_t used_ = 0;
  char buffer_[kCapacity];
};

}  // namespace kovrel
