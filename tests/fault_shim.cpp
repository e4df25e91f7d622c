// A preload library that makes the system calls of a child kovrel fail on
// demand, the same way on every run. It acts only on the input file (the
// descriptor that open gave for the name in KOVREL_FAULT_FILE, or for that
// name with a folder before it, as the parent-directory retry opens it)
// and, for writes, on descriptor 1, so the C runtime's own files are left
// alone.
//
// The variables, in the grammar of fault_plan.h; calls are counted per kind
// (every read of the input file, every write to descriptor 1, ...):
//   KOVREL_FAULT_OPEN   fail=ERRNO@N        the Nth open of the file fails
//   KOVREL_FAULT_READ   max=, eintr, fail=, zero@  reads of the file
//   KOVREL_FAULT_WRITE  max=, eintr, fail=, zero@  writes to descriptor 1
//   KOVREL_FAULT_READ   append=TEXT         before the first read, TEXT is
//                                           appended to the file
//   KOVREL_FAULT_FSTAT  size=N              the file reports N bytes
//   KOVREL_FAULT_ALLOC  from=N              malloc and anonymous mmap of N
//                                           bytes or more fail with ENOMEM
// ERRNO is one of EIO, ENOSPC, EAGAIN, EINTR, ENOMEM, ENOENT, EACCES, EPIPE.
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "fault_plan.h"

extern "C" void* __libc_malloc(std::size_t size);  // NOLINT: glibc's own

namespace {

using kovrel::fault::Action;
using kovrel::fault::Decide;
using kovrel::fault::Decision;
using kovrel::fault::ErrorName;
using kovrel::fault::Plan;

constexpr ErrorName kErrnoNames[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC},
                                     {"EAGAIN", EAGAIN}, {"EINTR", EINTR},
                                     {"ENOMEM", ENOMEM}, {"ENOENT", ENOENT},
                                     {"EACCES", EACCES}, {"EPIPE", EPIPE}};

Plan openPlan;
Plan readPlan;
Plan writePlan;
Plan fstatPlan;
Plan allocPlan;
const char* faultFile = nullptr;
const char* appendText = nullptr;
int targetFd = -1;

__attribute__((constructor)) void ReadPlans() {
  faultFile = std::getenv("KOVREL_FAULT_FILE");
  const kovrel::fault::ErrorNames names{kErrnoNames, std::size(kErrnoNames)};
  kovrel::fault::ParsePlan("OPEN", openPlan, names);
  kovrel::fault::ParsePlan("READ", readPlan, names);
  kovrel::fault::ParsePlan("WRITE", writePlan, names);
  kovrel::fault::ParsePlan("FSTAT", fstatPlan, names);
  kovrel::fault::ParsePlan("ALLOC", allocPlan, names);
  appendText = readPlan.append;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// True when the call must fail (errno set, `result` the value to return) or
// move nothing (`result` 0). `count` may be lowered.
bool Intercept(Plan& plan, std::size_t& count, long& result) {
  const Decision decision = Decide(plan, count);
  if (decision.action == Action::kFail) {
    errno = static_cast<int>(decision.error);
    result = -1;
    return true;
  }
  if (decision.action == Action::kNothing) {
    result = 0;
    return true;
  }
  return false;
}

// The fault file as named, or with a folder before it ("../in.txt").
bool IsFaultFile(const char* name) {
  if (faultFile == nullptr) {
    return false;
  }
  const std::size_t length = std::strlen(name);
  const std::size_t wanted = std::strlen(faultFile);
  return length >= wanted &&
         std::strcmp(name + length - wanted, faultFile) == 0 &&
         (length == wanted || name[length - wanted - 1] == '/');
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
    ++readPlan.applied;
  }
  appendText = nullptr;
}

__attribute__((destructor)) void WriteReport() {
  const char* report = std::getenv("KOVREL_FAULT_REPORT");
  if (report == nullptr) {
    return;
  }
  const Plan* const plans[] = {&openPlan, &readPlan, &writePlan, &fstatPlan,
                               &allocPlan};
  char text[512];
  const std::size_t length =
      kovrel::fault::FormatReport(plans, std::size(plans), text, sizeof text);
  const int fd =
      RealOpenAt(AT_FDCWD, report, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0) {
    using WriteFunction = ssize_t (*)(int, const void*, std::size_t);
    static const auto write = Next<WriteFunction>("write");
    write(fd, text, length);
    close(fd);
  }
}

int OpenFile(int dir, const char* name, int flags, mode_t mode) {
  const bool target = IsFaultFile(name);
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
  if (result == 0 && fstatPlan.hasSize && fd == targetFd &&
      S_ISREG(info->st_mode)) {
    info->st_size = static_cast<off_t>(fstatPlan.size);
    ++fstatPlan.calls;
    ++fstatPlan.applied;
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
  if (allocPlan.from != 0 && size >= allocPlan.from) {
    ++allocPlan.applied;
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

void* mmap(void* address, std::size_t length, int protection, int flags, int fd,
           off_t offset) {
  using MmapFunction = void* (*)(void*, std::size_t, int, int, int, off_t);
  static const auto next = Next<MmapFunction>("mmap");
  if (allocPlan.from != 0 && (flags & MAP_ANONYMOUS) != 0 &&
      length >= allocPlan.from) {
    ++allocPlan.applied;
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return next(address, length, protection, flags, fd, offset);
}

}  // extern "C"
