// A preload library that makes the system calls of a child kovrel fail on
// demand, the same way on every run. It acts only on the input file (the
// descriptor that open gave for the name in KOVREL_FAULT_FILE) and, for
// writes, on descriptor 1, so the C runtime's own files are left alone.
//
// Each variable holds actions separated by commas; calls are counted from 1
// per kind (every read of the input file, every write to descriptor 1, ...):
//   KOVREL_FAULT_OPEN   fail=ERRNO@N        the Nth open of the file fails
//   KOVREL_FAULT_READ   max=A:B:...         each call moves at most A bytes,
//   KOVREL_FAULT_WRITE                      then B, ... round and round
//                       eintr               every odd call fails with EINTR
//                       fail=ERRNO@N        the Nth call fails with ERRNO
//                       zero@N              the Nth call moves nothing
//   KOVREL_FAULT_READ   append=TEXT         before the first read, TEXT is
//                                           appended to the file
//   KOVREL_FAULT_FSTAT  size=N              the file reports N bytes
//   KOVREL_FAULT_ALLOC  from=N              malloc and anonymous mmap of N
//                                           bytes or more fail with ENOMEM
// ERRNO is one of EIO, ENOSPC, EAGAIN, EINTR, ENOMEM.
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

extern "C" void* __libc_malloc(std::size_t size);  // NOLINT: glibc's own

namespace {

constexpr int kMaxSizes = 8;

// What to do to one kind of call.
struct Plan {
  bool active = false;
  std::size_t sizes[kMaxSizes] = {};
  int sizeCount = 0;
  bool eintr = false;
  long failAt = 0;
  int failErrno = 0;
  long zeroAt = 0;
  long calls = 0;
};

Plan openPlan;
Plan readPlan;
Plan writePlan;
const char* faultFile = nullptr;
const char* appendText = nullptr;
bool reportSize = false;
off_t reportedSize = 0;
std::size_t allocFrom = 0;  // 0: allocations are left alone
int targetFd = -1;

int ErrnoFromName(const char* name, std::size_t length) {
  struct Entry {
    const char* name;
    int value;
  };
  static const Entry kNames[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC},
                                 {"EAGAIN", EAGAIN}, {"EINTR", EINTR},
                                 {"ENOMEM", ENOMEM}};
  for (const Entry& entry : kNames) {
    if (std::strlen(entry.name) == length &&
        std::strncmp(entry.name, name, length) == 0) {
      return entry.value;
    }
  }
  return EIO;
}

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// One action, `length` bytes at `text`.
void ParseAction(const char* text, std::size_t length, Plan& plan) {
  plan.active = true;
  if (StartsWith(text, "max=")) {
    const char* p = text + 4;
    while (p < text + length && plan.sizeCount < kMaxSizes) {
      char* end = nullptr;
      plan.sizes[plan.sizeCount++] = std::strtoul(p, &end, 10);
      p = end + 1;  // past the colon
    }
  } else if (StartsWith(text, "eintr")) {
    plan.eintr = true;
  } else if (StartsWith(text, "fail=")) {
    const char* at = static_cast<const char*>(
        std::memchr(text, '@', length));
    if (at != nullptr) {
      plan.failErrno = ErrnoFromName(text + 5, at - (text + 5));
      plan.failAt = std::strtol(at + 1, nullptr, 10);
    }
  } else if (StartsWith(text, "zero@")) {
    plan.zeroAt = std::strtol(text + 5, nullptr, 10);
  } else if (StartsWith(text, "append=")) {
    appendText = text + 7;  // the rest of the variable
  }
}

void ParsePlan(const char* variable, Plan& plan) {
  const char* text = std::getenv(variable);
  while (text != nullptr && *text != 0) {
    if (StartsWith(text, "append=")) {
      ParseAction(text, std::strlen(text), plan);
      return;
    }
    const char* comma = std::strchr(text, ',');
    const std::size_t length =
        comma != nullptr ? static_cast<std::size_t>(comma - text)
                         : std::strlen(text);
    ParseAction(text, length, plan);
    text = comma != nullptr ? comma + 1 : nullptr;
  }
}

__attribute__((constructor)) void ReadPlans() {
  faultFile = std::getenv("KOVREL_FAULT_FILE");
  ParsePlan("KOVREL_FAULT_OPEN", openPlan);
  ParsePlan("KOVREL_FAULT_READ", readPlan);
  ParsePlan("KOVREL_FAULT_WRITE", writePlan);
  if (const char* fstatPlan = std::getenv("KOVREL_FAULT_FSTAT");
      fstatPlan != nullptr && StartsWith(fstatPlan, "size=")) {
    reportSize = true;
    reportedSize = std::strtol(fstatPlan + 5, nullptr, 10);
  }
  if (const char* alloc = std::getenv("KOVREL_FAULT_ALLOC");
      alloc != nullptr && StartsWith(alloc, "from=")) {
    allocFrom = std::strtoul(alloc + 5, nullptr, 10);
  }
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Counts the call; true when it must fail (errno set, `result` the value to
// return) or move nothing (`result` 0). `count` may be lowered.
bool Intercept(Plan& plan, std::size_t& count, long& result) {
  const long call = ++plan.calls;
  if (plan.eintr && call % 2 == 1) {
    errno = EINTR;
    result = -1;
    return true;
  }
  if (call == plan.failAt) {
    errno = plan.failErrno;
    result = -1;
    return true;
  }
  if (call == plan.zeroAt) {
    result = 0;
    return true;
  }
  if (plan.sizeCount > 0) {
    const std::size_t most = plan.sizes[(call - 1) % plan.sizeCount];
    if (count > most) {
      count = most;
    }
  }
  return false;
}

using OpenAtFunction = int (*)(int, const char*, int, ...);

int RealOpenAt(int dir, const char* name, int flags, mode_t mode) {
  static const auto next = Next<OpenAtFunction>("openat");
  return next(dir, name, flags, mode);
}

void AppendToFaultFile() {
  const int fd = RealOpenAt(AT_FDCWD, faultFile, O_WRONLY | O_APPEND, 0);
  if (fd >= 0) {
    using WriteFunction = ssize_t (*)(int, const void*, std::size_t);
    static const auto write = Next<WriteFunction>("write");
    write(fd, appendText, std::strlen(appendText));
    close(fd);
  }
  appendText = nullptr;
}

int OpenFile(int dir, const char* name, int flags, mode_t mode) {
  const bool target = faultFile != nullptr && std::strcmp(name, faultFile) == 0;
  if (target && openPlan.active) {
    std::size_t unused = 0;
    long result = 0;
    if (Intercept(openPlan, unused, result)) {
      return -1;
    }
  }
  const int fd = RealOpenAt(dir, name, flags, mode);
  if (target && fd >= 0) {
    targetFd = fd;
  }
  return fd;
}

mode_t ModeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0
             ? static_cast<mode_t>(va_arg(arguments, int))
             : 0;
}

void AdjustSize(int fd, struct stat* info, int result) {
  if (result == 0 && reportSize && fd == targetFd && S_ISREG(info->st_mode)) {
    info->st_size = reportedSize;
  }
}

}  // namespace

extern "C" {

int open(const char* name, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenFile(AT_FDCWD, name, flags, mode);
}

int open64(const char* name, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenFile(AT_FDCWD, name, flags, mode);
}

int openat(int dir, const char* name, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenFile(dir, name, flags, mode);
}

int openat64(int dir, const char* name, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenFile(dir, name, flags, mode);
}

int __open_2(const char* name, int flags) {  // NOLINT: glibc's name
  return OpenFile(AT_FDCWD, name, flags, 0);
}

int __open64_2(const char* name, int flags) {  // NOLINT: glibc's name
  return OpenFile(AT_FDCWD, name, flags, 0);
}

ssize_t read(int fd, void* buffer, std::size_t count) {
  using ReadFunction = ssize_t (*)(int, void*, std::size_t);
  static const auto next = Next<ReadFunction>("read");
  if (fd == targetFd && faultFile != nullptr) {
    if (appendText != nullptr) {
      AppendToFaultFile();
    }
    long result = 0;
    if (readPlan.active && Intercept(readPlan, count, result)) {
      return result;
    }
  }
  return next(fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, std::size_t count) {
  using WriteFunction = ssize_t (*)(int, const void*, std::size_t);
  static const auto next = Next<WriteFunction>("write");
  long result = 0;
  if (fd == STDOUT_FILENO && writePlan.active &&
      Intercept(writePlan, count, result)) {
    return result;
  }
  return next(fd, buffer, count);
}

int fstat(int fd, struct stat* info) {
  using FstatFunction = int (*)(int, struct stat*);
  static const auto next = Next<FstatFunction>("fstat");
  const int result = next(fd, info);
  AdjustSize(fd, info, result);
  return result;
}

int __fxstat(int version, int fd, struct stat* info) {  // NOLINT: glibc's
  using FxstatFunction = int (*)(int, int, struct stat*);
  static const auto next = Next<FxstatFunction>("__fxstat");
  const int result = next(version, fd, info);
  AdjustSize(fd, info, result);
  return result;
}

void* malloc(std::size_t size) {
  if (allocFrom != 0 && size >= allocFrom) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

void* mmap(void* address, std::size_t length, int protection, int flags,
           int fd, off_t offset) {
  using MmapFunction = void* (*)(void*, std::size_t, int, int, int, off_t);
  static const auto next = Next<MmapFunction>("mmap");
  if (allocFrom != 0 && (flags & MAP_ANONYMOUS) != 0 && length >= allocFrom) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return next(address, length, protection, flags, fd, offset);
}

}  // extern "C"
