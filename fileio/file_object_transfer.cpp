// FileObject's position and raw transfer: where it is, moving, the length
// on disk, reads and writes through the handle or from the memory image,
// text written with CR LF, and the view of the image for code that reads it
// directly.
#include "fileio/file_object.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "fileio/system_file.h"

namespace kovrel {

using namespace kovrel::sys;  // NOLINT: the system's own names read best here

// The system's own failure values pass through as these results.
static_assert(INVALID_FILE_SIZE == kNoLength);
static_assert(INVALID_SET_FILE_POINTER == kNoPosition &&
              INVALID_SET_FILE_POINTER == kSeekFailed);

namespace {

// False for an origin other than 0, 1 and 2.
bool MoveMethodFromOrigin(int origin, DWORD& method) {
  switch (origin) {
    case 0:
      method = FILE_BEGIN;
      return true;
    case 1:
      method = FILE_CURRENT;
      return true;
    case 2:
      method = FILE_END;
      return true;
    default:
      return false;
  }
}

}  // namespace

std::uint32_t FileObject::GetPosition() {
  if (handle_ == INVALID_HANDLE_VALUE) {
    return kNoPosition;
  }
  if (inMemory_) {
    return position_;
  }
  return SetFilePointer(handle_, 0, nullptr, FILE_CURRENT);
}

int FileObject::IsAtEnd() {
  if (inMemory_) {
    return position_ >= size_ ? 1 : 0;
  }
  return GetPosition() >= GetLength() ? 1 : 0;
}

std::uint32_t FileObject::GetLength() {
  if (handle_ == INVALID_HANDLE_VALUE) {
    return kNoLength;
  }
  return GetFileSize(handle_, nullptr);
}

std::uint32_t FileObject::Seek(std::int32_t offset, int origin) {
  if (handle_ == INVALID_HANDLE_VALUE) {
    return 0;
  }
  DWORD method = FILE_BEGIN;
  if (!MoveMethodFromOrigin(origin, method)) {
    return kSeekFailed;
  }
  if (!inMemory_) {
    return SetFilePointer(handle_, offset, nullptr, method);
  }
  std::uint32_t base = 0;
  if (method == FILE_CURRENT) {
    base = position_;
  } else if (method == FILE_END) {
    base = size_;
  }
  // Unsigned on purpose: a move before the start wraps round and is then
  // held at the end, like any move past it.
  std::uint32_t target = base + static_cast<std::uint32_t>(offset);
  if (target > size_) {
    target = size_;
  }
  position_ = target;
  return target;
}

std::uint32_t FileObject::Read(void* buffer, std::uint32_t count) {
  if (handle_ == INVALID_HANDLE_VALUE) {
    return 0;
  }
  if (!inMemory_) {
    DWORD got = 0;
    return ReadFile(handle_, buffer, count, &got, nullptr) ? got : 0;
  }
  const std::uint32_t left = size_ - position_;
  if (count > left) {
    count = left;
  }
  if (count != 0) {
    std::memcpy(buffer, image_ + position_, count);
    position_ += count;
  }
  return count;
}

std::uint32_t FileObject::Write(const void* buffer, std::uint32_t count) {
  if (handle_ == INVALID_HANDLE_VALUE) {
    return 0;
  }
  DWORD written = 0;
  return WriteFile(handle_, buffer, count, &written, nullptr) ? written : 0;
}

std::uint32_t FileObject::WriteText(const char* text) {
  const std::size_t length = std::strlen(text);
  // The expanded text and its count must fit the 32-bit byte count of the
  // write; a longer one is refused whole rather than written in part.
  if (length > (std::numeric_limits<DWORD>::max() - 2) / 2) {
    return 0;
  }
  char* expanded = static_cast<char*>(std::malloc(2 * length + 2));
  if (expanded == nullptr) {
    return 0;  // nothing is written rather than the text without its CRs
  }
  std::uint32_t used = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '\n') {
      expanded[used++] = '\r';
    }
    expanded[used++] = text[i];
  }
  expanded[used] = 0;
  DWORD written = 0;
  const BOOL ok = WriteFile(handle_, expanded, used, &written, nullptr);
  std::free(expanded);
  return ok ? written : 0;
}

MemoryImageView FileObject::MemoryImage() const {
  if (!inMemory_ || image_ == nullptr) {
    return {nullptr, 0, 0};
  }
  return {image_, size_, position_};
}

}  // namespace kovrel
