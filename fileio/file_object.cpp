#include "fileio/file_object.h"

#include <cstdlib>
#include <cstring>

#include "fileio/line_scan.h"
#include "fileio/system_file.h"

namespace kovrel {

using namespace kovrel::sys;  // NOLINT: the system's own names read best here

namespace {

DWORD AccessFromFlags(std::uint32_t flags) {
  if (flags & OpenReadWrite) {
    return GENERIC_READ | GENERIC_WRITE;
  }
  if (flags & OpenWrite) {
    return GENERIC_WRITE;
  }
  return GENERIC_READ;
}

// Returns false when the flag word names no share mode at all.
bool ShareModeFromFlags(std::uint32_t flags, DWORD& shareMode) {
  const bool none = (flags & 0x0010) != 0;
  const bool read = (flags & 0x0020) != 0;
  const bool readWrite = (flags & 0x0040) != 0;
  if (none && read && !readWrite) {
    shareMode = FILE_SHARE_WRITE;
  } else if (none) {
    shareMode = 0;
  } else if (readWrite) {
    shareMode = FILE_SHARE_READ | FILE_SHARE_WRITE;
  } else if (read) {
    shareMode = FILE_SHARE_READ;
  } else {
    return false;
  }
  return true;
}

DWORD DispositionFromFlags(std::uint32_t flags) {
  if (!(flags & OpenCreate)) {
    return OPEN_EXISTING;
  }
  return (flags & OpenKeepExisting) ? OPEN_ALWAYS : CREATE_ALWAYS;
}

HANDLE OpenHandle(const char* name, DWORD access, DWORD shareMode,
                  DWORD disposition) {
  return CreateFileA(name, access, shareMode, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Builds ".." + separator + name; false when that does not fit in `out`.
bool BuildParentName(const char* name, char* out, std::size_t capacity) {
  const std::size_t length = std::strlen(name);
  if (length + 4 > capacity) {
    return false;
  }
  out[0] = '.';
  out[1] = '.';
  out[2] = kPathSeparator;
  std::memcpy(out + 3, name, length + 1);
  return true;
}

}  // namespace

FileObject::FileObject() : handle_(INVALID_HANDLE_VALUE) {}

FileObject::~FileObject() { FileObject::Close(); }

std::uint32_t FileObject::GetPosition() {
  if (handle_ == INVALID_HANDLE_VALUE) {
    return 0xFFFFFFFFu;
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

int FileObject::Open(const char* name, std::uint32_t flags) {
  Close();
  const DWORD access = AccessFromFlags(flags);
  const DWORD disposition = DispositionFromFlags(flags);
  DWORD shareMode = 0;
  if (!ShareModeFromFlags(flags, shareMode)) {
    return 0;
  }

  const char* nameInUse = name;
  char parentName[MAX_PATH];
  handle_ = OpenHandle(name, access, shareMode, disposition);
  if (handle_ == INVALID_HANDLE_VALUE) {
    if ((flags & OpenCreate) ||
        !BuildParentName(name, parentName, sizeof parentName)) {
      return 0;
    }
    handle_ = OpenHandle(parentName, access, shareMode, disposition);
    if (handle_ == INVALID_HANDLE_VALUE) {
      return 0;
    }
    nameInUse = parentName;
  }

  const std::size_t nameLength = std::strlen(nameInUse);
  path_ = static_cast<char*>(std::malloc(nameLength + 1));
  if (path_ == nullptr) {
    Close();
    return 0;
  }
  std::memcpy(path_, nameInUse, nameLength + 1);

  textFlag_ = (flags & OpenText) ? 1 : 0;
  if (!(flags & (OpenText | OpenInMemory)) ||
      (flags & (OpenWrite | OpenReadWrite))) {
    return 1;
  }

  inMemory_ = 1;
  // A file of 4 GiB or more cannot be held with a 32-bit size; refusing it
  // is better than converting part of it.
  DWORD sizeHigh = 0;
  const DWORD size = GetFileSize(handle_, &sizeHigh);
  if (size == INVALID_FILE_SIZE || sizeHigh != 0) {
    Close();
    return 0;
  }
  size_ = size;
  if (size_ != 0) {
    image_ = static_cast<unsigned char*>(std::malloc(size_));
    DWORD got = 0;
    if (image_ == nullptr || !ReadFile(handle_, image_, size_, &got, nullptr) ||
        got < size_) {
      Close();
      return 0;
    }
  }
  position_ = 0;
  return 1;
}

std::uint32_t FileObject::GetLength() {
  if (handle_ == INVALID_HANDLE_VALUE) {
    return 0xFFFFFFFFu;
  }
  return GetFileSize(handle_, nullptr);
}

std::uint32_t FileObject::ReadLine(char* buffer, std::uint32_t capacity) {
  if (capacity == 0) {
    return 0;  // no room even for the terminator
  }
  if (!textFlag_) {
    buffer[0] = 0;
    return 0;
  }
  std::uint32_t room = capacity - 1;
  const std::uint32_t left = size_ - position_;
  if (left < room) {
    room = left;
  }
  if (room == 0) {
    buffer[0] = 0;
    return 1;
  }
  const unsigned char* start = image_ + position_;
  const std::uint32_t length = CopyToLineEnd(start, room, buffer);
  buffer[length] = 0;
  position_ += length;
  if (length < room) {
    // Stopped at a line end, which is consumed with the line.
    const unsigned char end = start[length];
    ++position_;
    if (end == '\r' && position_ < size_ && image_[position_] == '\n') {
      ++position_;
    }
  }
  return length + 1;
}

void FileObject::Close() {
  if (handle_ != INVALID_HANDLE_VALUE) {
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  std::free(path_);
  path_ = nullptr;
  std::free(image_);
  image_ = nullptr;
  textFlag_ = 0;
  inMemory_ = 0;
  position_ = 0;
  size_ = 0;
}

}  // namespace kovrel
