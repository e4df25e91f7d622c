// FileObject's life: opening (by name or in the parent directory, then the
// whole file read into the memory image), the line reader over that image,
// and closing. Positioning and raw transfer are in file_object_transfer.cpp,
// the path queries in path_query.cpp.
#include "fileio/file_object.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fileio/line_scan.h"
#include "fileio/memory_image.h"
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

std::uint32_t FileObject::ReadLine(char* buffer, std::uint32_t capacity) {
  if (capacity == 0) {
    return 0;  // no room even for the terminator
  }
  if (!textFlag_) {
    buffer[0] = 0;
    return 0;
  }
  const LineCut line =
      CutLine(image_ + position_, size_ - position_, capacity, buffer);
  buffer[line.length] = 0;
  position_ += line.taken;
  return line.length + 1;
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

}  // namespace kovrel
