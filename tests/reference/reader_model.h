// FileObject's reading of a whole file, byte by byte: ReadLine, Seek and
// Read as a plain model to hold the real reader to, call by call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace kovrel::reference {

class ReaderModel {
 public:
  explicit ReaderModel(std::string content) : content_(std::move(content)) {}

  // The next line, at most capacity - 1 bytes of it, into `line`; returns
  // what ReadLine returns: the bytes stored with the terminator. A line
  // ends at LF, CR LF, a lone CR or a zero byte, which it consumes; a line
  // cut by the capacity goes on at the next call.
  std::uint32_t ReadLine(std::string& line, std::uint32_t capacity);

  // Moves from the start (origin 0), the position (1) or the end (2) by
  // `offset`, modulo 2^32, to at most the end; returns the new position,
  // or 0xFFFFFFFF for another origin, without moving.
  std::uint32_t Seek(std::int32_t offset, int origin);

  // Up to `count` raw bytes from the position.
  std::string Read(std::uint32_t count);

  std::uint32_t position() const {
    return static_cast<std::uint32_t>(position_);
  }
  std::uint32_t size() const {
    return static_cast<std::uint32_t>(content_.size());
  }
  bool IsAtEnd() const { return position_ >= content_.size(); }

 private:
  std::string content_;
  std::size_t position_ = 0;
};

}  // namespace kovrel::reference
