/*
 * Holds the file in memory with a single index that ReadLine, Seek and Read all move and that none
 * of them takes past the end.
 */
#include "reference/reader_model.h"

namespace kovrel::reference {

std::uint32_t ReaderModel::ReadLine(std::string& line, std::uint32_t capacity) {
  line.clear();
  // Starts at 1 for the terminator. With capacity 4, "abc\n" returns "abc" and 4 with the LF
  // unread, so the next call returns an empty line.
  std::uint32_t count = 1;
  while (count < capacity && position_ < content_.size()) {
    const char c = content_[position_++];
    if (c == '\0' || c == '\n') {
      break;
    }
    if (c == '\r') {
      if (position_ < content_.size() && content_[position_] == '\n') {
        ++position_;
      }
      break;
    }
    line += c;
    ++count;
  }
  return count;
}

std::uint32_t ReaderModel::Seek(std::int32_t offset, int origin) {
  std::uint32_t base = 0;
  if (origin == 1) {
    base = position();
  } else if (origin == 2) {
    base = size();
  } else if (origin != 0) {
    return 0xFFFFFFFFu;
  }
  // Unsigned wrapping handles negative offsets: 10 and -3 give 7. Going below zero wraps to a huge
  // value, so 2 and -3 end up at the end, not the start.
  std::uint32_t target = base + static_cast<std::uint32_t>(offset);
  if (target > size()) {
    target = size();
  }
  position_ = target;
  return target;
}

std::string ReaderModel::Read(std::uint32_t count) {
  const std::string bytes = content_.substr(position_, count);
  position_ += bytes.size();
  return bytes;
}

}  // namespace kovrel::reference
