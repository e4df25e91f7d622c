/*
 * Carries out the Windows-style file calls with POSIX system calls. A handle is the descriptor
 * number itself cast to a pointer, so no table or allocation stands behind it, and it stays usable
 * until CloseHandle gives the descriptor back. The calls that take a handle check it with IsValid
 * before they use it. No file position is kept here: the offset is the one the system holds for
 * the descriptor.
 */
#include "fileio/system_file_posix.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileio/write_all_posix.h"

namespace kovrel::sys {
namespace {

int ToDescriptor(HANDLE file) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(file));
}

// Descriptor 0 becomes a null pointer and is still a valid handle; -1 becomes
// INVALID_HANDLE_VALUE.
HANDLE ToHandle(int fd) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
}

bool IsValid(HANDLE file) {
  return file != INVALID_HANDLE_VALUE && ToDescriptor(file) >= 0;
}

}  // namespace

HANDLE CreateFileA(const char* name, DWORD access, DWORD /*shareMode*/,
                   void* /*security*/, DWORD disposition, DWORD /*attributes*/,
                   HANDLE /*templateFile*/) {
  int flags = O_RDONLY;
  const bool read = (access & GENERIC_READ) != 0;
  const bool write = (access & GENERIC_WRITE) != 0;
  // The access modes are values, not bits to combine: O_RDONLY | O_WRONLY does not give O_RDWR.
  if (read && write) {
    flags = O_RDWR;
  } else if (write) {
    flags = O_WRONLY;
  }
  switch (disposition) {
    case OPEN_EXISTING:
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    default:
      return INVALID_HANDLE_VALUE;
  }
  // O_NONBLOCK keeps the open of a FIFO without a peer from waiting; it is
  // cleared again below so that reads and writes behave as on a file.
  int fd;
  do {
    fd = ::open(name, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  // A write-only open of a FIFO that nobody reads ends here too, since O_NONBLOCK makes it fail
  // rather than wait.
  if (fd < 0) {
    return INVALID_HANDLE_VALUE;
  }
  // A directory opens for reading here; the Windows call refuses it.
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return INVALID_HANDLE_VALUE;
  }
  // F_SETFL replaces the whole set of status flags, so the present ones are read first and only
  // O_NONBLOCK is taken out.
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    ::close(fd);
    return INVALID_HANDLE_VALUE;
  }
  return ToHandle(fd);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* got,
              void* /*overlapped*/) {
  if (got != nullptr) {
    *got = 0;
  }
  if (!IsValid(file)) {
    return 0;
  }
  auto* p = static_cast<unsigned char*>(buffer);
  DWORD done = 0;
  // One read may deliver less than asked, as a pipe does: for 100 bytes it may give 60, and the
  // next turn asks for the other 40.
  while (done < count) {
    const ssize_t n = ::read(ToDescriptor(file), p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      // `*got` stays 0 here, even when earlier turns have already put bytes into the buffer.
      return 0;
    }
    // The end of the file is a success with a short count, 0 if nothing was left.
    if (n == 0) {
      break;
    }
    done += static_cast<DWORD>(n);
  }
  if (got != nullptr) {
    *got = done;
  }
  return 1;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written,
               void* /*overlapped*/) {
  if (written != nullptr) {
    *written = 0;
  }
  // WriteAll returns 0 on success; after a failure `*written` stays 0, so no partial count is
  // reported.
  if (!IsValid(file) || WriteAll(ToDescriptor(file), buffer, count) != 0) {
    return 0;
  }
  if (written != nullptr) {
    *written = count;
  }
  return 1;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh,
                     DWORD method) {
  if (!IsValid(file)) {
    return INVALID_SET_FILE_POINTER;
  }
  int whence;
  switch (method) {
    case FILE_BEGIN:
      whence = SEEK_SET;
      break;
    case FILE_CURRENT:
      whence = SEEK_CUR;
      break;
    case FILE_END:
      whence = SEEK_END;
      break;
    default:
      return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh != nullptr) {
    // FileObject never moves by a 64-bit distance.
    return INVALID_SET_FILE_POINTER;
  }
  // The result must fit in 32 bits and differ from the failure value: check
  // first so that a failed call leaves the offset where it was.
  std::int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = ::lseek(ToDescriptor(file), 0, SEEK_CUR);
  } else if (whence == SEEK_END) {
    // The size comes from fstat because an lseek to the end would already move the offset before
    // the target is checked.
    struct stat info;
    base = ::fstat(ToDescriptor(file), &info) == 0 ? info.st_size : -1;
  }
  if (base < 0) {
    return INVALID_SET_FILE_POINTER;
  }
  // The sum is taken in 64 bits so that it cannot wrap: 10 - 20 gives -10 and is refused, and
  // 4294967290 + 5 hits the failure value and is refused, while + 4 passes.
  const std::int64_t target = base + distance;
  if (target < 0 ||
      target >= static_cast<std::int64_t>(INVALID_SET_FILE_POINTER)) {
    return INVALID_SET_FILE_POINTER;
  }
  const off_t moved =
      ::lseek(ToDescriptor(file), static_cast<off_t>(target), SEEK_SET);
  return moved < 0 ? INVALID_SET_FILE_POINTER : static_cast<DWORD>(moved);
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
  struct stat info;
  if (!IsValid(file) || ::fstat(ToDescriptor(file), &info) != 0 ||
      !S_ISREG(info.st_mode)) {
    return INVALID_FILE_SIZE;
  }
  // The size is split into two halves: 5 GiB (5368709120) gives 1 in the high part and 1073741824
  // as the result.
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (sizeHigh != nullptr) {
    *sizeHigh = static_cast<DWORD>(size >> 32);
  }
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

DWORD GetFileType(HANDLE file) {
  struct stat info;
  if (!IsValid(file) || ::fstat(ToDescriptor(file), &info) != 0) {
    return FILE_TYPE_UNKNOWN;
  }
  if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) {
    return FILE_TYPE_DISK;
  }
  if (S_ISCHR(info.st_mode)) {
    return FILE_TYPE_CHAR;
  }
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
    return FILE_TYPE_PIPE;
  }
  return FILE_TYPE_UNKNOWN;
}

// The close is not repeated after EINTR, since the number may by then belong to a file another
// thread has opened.
BOOL CloseHandle(HANDLE file) {
  if (!IsValid(file)) {
    return 0;
  }
  // The descriptor is gone after close() even when it reports EINTR.
  return ::close(ToDescriptor(file)) == 0 || errno == EINTR;
}

}  // namespace kovrel::sys
