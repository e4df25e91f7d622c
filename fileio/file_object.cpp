#include "fileio/file_object.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "codepage/active_code_page.h"
#include "fileio/line_scan.h"
#include "fileio/memory_image.h"
#include "fileio/system_file.h"

namespace kovrel {

using namespace kovrel::sys;  // NOLINT: the system's own names read best here

// The system's own failure values pass through as these results.
static_assert(INVALID_FILE_SIZE == kNoLength);
static_assert(INVALID_SET_FILE_POINTER == kNoPosition &&
              INVALID_SET_FILE_POINTER == kSeekFailed);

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

// Each helper that can fail answers true or false and, on success, gives
// its value through its last argument, as the system's own calls do.

// False when the flag word names no share mode at all.
bool ShareModeFromFlags(std::uint32_t flags, DWORD& shareMode) {
  const bool none = (flags & ShareNone) != 0;
  const bool read = (flags & ShareRead) != 0;
  const bool readWrite = (flags & ShareReadWrite) != 0;
  // ShareWrite is the bits of ShareNone and ShareRead together.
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

// True when a read after the image delivers nothing. Data there means the
// file is not the size it claimed (a procfs file reports 0, or the file grew
// since the size was taken): loading only part of it would pass for success.
bool AtEndOfData(HANDLE file) {
  unsigned char probe[16];
  DWORD got = 0;
  return ReadFile(file, probe, sizeof probe, &got, nullptr) && got == 0;
}

}  // namespace

FileObject::FileObject() : handle_(INVALID_HANDLE_VALUE) {}

FileObject::~FileObject() { FileObject::Close(); }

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

int FileObject::Open(const char* name, std::uint32_t flags) {
  Close();
  if (!OpenNameOrParent(name, flags)) {
    Close();
    return 0;
  }
  textFlag_ = (flags & OpenText) ? 1 : 0;
  if (!(flags & (OpenText | OpenInMemory)) ||
      (flags & (OpenWrite | OpenReadWrite))) {
    return 1;  // used through the handle
  }
  inMemory_ = 1;
  if (!LoadIntoMemory()) {
    Close();
    return 0;
  }
  return 1;
}

bool FileObject::OpenNameOrParent(const char* name, std::uint32_t flags) {
  DWORD shareMode = 0;
  if (!ShareModeFromFlags(flags, shareMode)) {
    return false;
  }
  const DWORD access = AccessFromFlags(flags);
  const DWORD disposition = DispositionFromFlags(flags);
  const auto openHandle = [&](const char* nameToOpen) {
    handle_ = CreateFileA(nameToOpen, access, shareMode, nullptr, disposition,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle_ != INVALID_HANDLE_VALUE;
  };

  const char* nameInUse = name;
  char parentName[MAX_PATH];
  if (!openHandle(name)) {
    if ((flags & OpenCreate) ||
        !BuildParentName(name, parentName, sizeof parentName) ||
        !openHandle(parentName)) {
      return false;
    }
    nameInUse = parentName;
  }
  const std::size_t length = std::strlen(nameInUse);
  path_ = static_cast<char*>(std::malloc(length + 1));
  if (path_ == nullptr) {
    return false;
  }
  std::memcpy(path_, nameInUse, length + 1);
  return true;
}

bool FileObject::LoadIntoMemory() {
  // Only a disk file has a size to load: a device (NUL, COM1) or a pipe
  // could pass for an empty file.
  if (GetFileType(handle_) != FILE_TYPE_DISK) {
    return false;
  }
  // A file of 4 GiB or more cannot be held with a 32-bit size; refusing it
  // is better than converting part of it.
  DWORD sizeHigh = 0;
  const DWORD size = GetFileSize(handle_, &sizeHigh);
  if (size == INVALID_FILE_SIZE || sizeHigh != 0) {
    return false;
  }
  size_ = size;
  if (size_ != 0) {
    image_ = AllocateMemoryImage(size_);
    DWORD got = 0;
    if (image_ == nullptr || !ReadFile(handle_, image_, size_, &got, nullptr) ||
        got < size_) {
      return false;
    }
  }
  return AtEndOfData(handle_);
}

std::uint32_t FileObject::GetLength() {
  if (handle_ == INVALID_HANDLE_VALUE) {
    return kNoLength;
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
  FreeMemoryImage(image_);
  image_ = nullptr;
  textFlag_ = 0;
  inMemory_ = 0;
  position_ = 0;
  size_ = 0;
}

MemoryImageView FileObject::MemoryImage() const {
  if (!inMemory_ || image_ == nullptr) {
    return {nullptr, 0, 0};
  }
  return {image_, size_, position_};
}

void FileObject::AdvanceInImage(std::size_t count) {
  if (!inMemory_) {
    return;
  }
  const std::uint32_t left = size_ - position_;
  position_ = count < left ? position_ + static_cast<std::uint32_t>(count)
                           : size_;
}

namespace {

// The last `wanted` byte of `text` that is a character of its own, or null.
// A lead byte takes the byte after it along; one right before the
// terminator has nothing after it and ends the search.
const char* FindLastSingle(const char* text, char wanted) {
  const char* found = nullptr;
  for (const char* p = text; *p != 0; ++p) {
    if (IsLeadByte(static_cast<unsigned char>(*p))) {
      if (p[1] == 0) {
        break;
      }
      ++p;
    } else if (*p == wanted) {
      found = p;
    }
  }
  return found;
}

// Copies at most capacity - 1 bytes of `text` and zeros the rest of the
// buffer, its last byte included.
char* CopyCut(char* buffer, std::uint32_t capacity, const char* text) {
  if (capacity == 0) {
    return buffer;  // no room even for the terminator
  }
  std::uint32_t length = 0;
  if (text != nullptr) {
    while (length < capacity - 1 && text[length] != 0) {
      ++length;
    }
    std::memcpy(buffer, text, length);
  }
  std::memset(buffer + length, 0, capacity - length);
  return buffer;
}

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

char* FileObject::GetName(char* buffer, std::uint32_t capacity) {
  const char* name = path_;
  if (path_ != nullptr) {
    const char* separator = FindLastSingle(path_, kPathSeparator);
    if (separator != nullptr) {
      name = separator + 1;
    }
  }
  return CopyCut(buffer, capacity, name);
}

char* FileObject::GetStem(char* buffer, std::uint32_t capacity) {
  GetName(buffer, capacity);
  if (capacity == 0) {
    return buffer;
  }
  char* dot = const_cast<char*>(FindLastSingle(buffer, '.'));
  if (dot != nullptr) {
    *dot = 0;
  }
  return buffer;
}

char* FileObject::GetPath(char* buffer, std::uint32_t capacity) {
  return CopyCut(buffer, capacity, path_);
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

}  // namespace kovrel
