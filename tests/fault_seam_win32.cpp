// The fault seam of the Windows test program kovrel_faults.exe (never the
// shipped kovrel.exe, which has no such file): before main, it points the
// program's own import slots for the file calls and malloc at the hooks
// below, so that the calls FileObject and the output writer make fail on
// demand, the same way on every run, while the C runtime's own calls (made
// from its DLL) are left alone. Reads, sizes and types act only on handles
// that CreateFileA gave, writes only on the standard output handle. A call
// on INVALID_HANDLE_VALUE or a read into a null block ends the program with
// status 70 and a line on standard error (see Require).
//
// The variables, in the grammar of fault_plan.h; calls are counted per kind:
//   KOVREL_FAULT_OPEN   fail=ERROR@N       CreateFileA
//   KOVREL_FAULT_FSTAT  size=N, high=N, fail=ERROR@N   GetFileSize
//   KOVREL_FAULT_TYPE   N                  GetFileType answers N
//   KOVREL_FAULT_READ   max=, fail=, late=, zero@, append=    ReadFile
//   KOVREL_FAULT_WRITE  max=, fail=, late=, zero@      WriteFile
//   KOVREL_FAULT_SEEK   fail=ERROR@N       SetFilePointer
//   KOVREL_FAULT_CLOSE  fail=ERROR@N       CloseHandle
//   KOVREL_FAULT_ALLOC  from=N             malloc of N bytes or more
// ERROR is a name of the table below (ERROR_FILE_NOT_FOUND, ...).
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <windows.h>

#include "fault_plan.h"

namespace {

using kovrel::fault::Action;
using kovrel::fault::Decide;
using kovrel::fault::Decision;
using kovrel::fault::ErrorName;
using kovrel::fault::Plan;

#define KOVREL_ERROR_NAME(name) \
  { #name, name }
constexpr ErrorName kErrorNames[] = {
    KOVREL_ERROR_NAME(ERROR_GEN_FAILURE),
    KOVREL_ERROR_NAME(ERROR_FILE_NOT_FOUND),
    KOVREL_ERROR_NAME(ERROR_PATH_NOT_FOUND),
    KOVREL_ERROR_NAME(ERROR_ACCESS_DENIED),
    KOVREL_ERROR_NAME(ERROR_SHARING_VIOLATION),
    KOVREL_ERROR_NAME(ERROR_INVALID_HANDLE),
    KOVREL_ERROR_NAME(ERROR_READ_FAULT),
    KOVREL_ERROR_NAME(ERROR_WRITE_FAULT),
    KOVREL_ERROR_NAME(ERROR_HANDLE_EOF),
    KOVREL_ERROR_NAME(ERROR_DISK_FULL),
    KOVREL_ERROR_NAME(ERROR_HANDLE_DISK_FULL),
    KOVREL_ERROR_NAME(ERROR_BROKEN_PIPE),
    KOVREL_ERROR_NAME(ERROR_NO_DATA),
    KOVREL_ERROR_NAME(ERROR_PIPE_NOT_CONNECTED),
    KOVREL_ERROR_NAME(ERROR_OPERATION_ABORTED),
    KOVREL_ERROR_NAME(ERROR_NOT_ENOUGH_MEMORY),
};
#undef KOVREL_ERROR_NAME

Plan openPlan;
Plan sizePlan;
Plan typePlan;
Plan readPlan;
Plan writePlan;
Plan seekPlan;
Plan closePlan;
Plan allocPlan;

// The handles of the input file and the names they were opened by.
constexpr int kMaxFiles = 4;
struct OpenFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  char name[MAX_PATH] = {};
};
OpenFile openFiles[kMaxFiles];

// The system's own functions, as the import slots held them.
decltype(&CreateFileA) realCreateFileA = nullptr;
decltype(&GetFileSize) realGetFileSize = nullptr;
decltype(&GetFileType) realGetFileType = nullptr;
decltype(&ReadFile) realReadFile = nullptr;
decltype(&WriteFile) realWriteFile = nullptr;
decltype(&SetFilePointer) realSetFilePointer = nullptr;
decltype(&CloseHandle) realCloseHandle = nullptr;
void* (*realMalloc)(std::size_t) = nullptr;

OpenFile* FindFile(HANDLE handle) {
  for (OpenFile& file : openFiles) {
    if (handle != INVALID_HANDLE_VALUE && file.handle == handle) {
      return &file;
    }
  }
  return nullptr;
}

// A program that goes on with a handle it failed to get, or reads into a
// block it failed to get, is stopped here: the system would answer with an
// error of its own (INVALID_HANDLE_VALUE is the process's pseudo-handle),
// which would hide the missing check behind the next one.
void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fault seam: %s\n", what);
    std::_Exit(70);
  }
}

// A decision of failure: the error set, then the failure value.
template <typename Result>
Result Fail(const Decision& decision, Result failure) {
  SetLastError(static_cast<DWORD>(decision.error));
  return failure;
}

HANDLE WINAPI HookCreateFileA(LPCSTR name, DWORD access, DWORD shareMode,
                              LPSECURITY_ATTRIBUTES security, DWORD disposition,
                              DWORD attributes, HANDLE templateFile) {
  std::size_t unused = 0;
  const Decision decision = Decide(openPlan, unused);
  if (decision.action != Action::kPass) {
    return Fail(decision, INVALID_HANDLE_VALUE);
  }
  // A file that is to grow while loaded must let the seam write to it.
  if (readPlan.append != nullptr) {
    shareMode |= FILE_SHARE_WRITE;
  }
  const HANDLE handle = realCreateFileA(name, access, shareMode, security,
                                        disposition, attributes, templateFile);
  OpenFile* slot = FindFile(handle);
  for (OpenFile& file : openFiles) {
    if (slot == nullptr && file.handle == INVALID_HANDLE_VALUE) {
      slot = &file;
    }
  }
  if (handle != INVALID_HANDLE_VALUE && slot != nullptr) {
    slot->handle = handle;
    std::strncpy(slot->name, name, sizeof slot->name - 1);
  }
  return handle;
}

DWORD WINAPI HookGetFileSize(HANDLE file, LPDWORD sizeHigh) {
  Require(file != INVALID_HANDLE_VALUE, "GetFileSize on INVALID_HANDLE_VALUE");
  if (!sizePlan.active || FindFile(file) == nullptr) {
    return realGetFileSize(file, sizeHigh);
  }
  std::size_t unused = 0;
  const Decision decision = Decide(sizePlan, unused);
  if (decision.action == Action::kFail) {
    return Fail(decision, INVALID_FILE_SIZE);
  }
  DWORD high = 0;
  DWORD size = realGetFileSize(file, &high);
  if (sizePlan.hasSize) {
    size = static_cast<DWORD>(sizePlan.size);
    high = static_cast<DWORD>(sizePlan.size >> 32);
    ++sizePlan.applied;
  }
  if (sizePlan.hasHigh) {
    high = static_cast<DWORD>(sizePlan.high);
    ++sizePlan.applied;
  }
  if (sizeHigh != nullptr) {
    *sizeHigh = high;
  }
  return size;
}

DWORD WINAPI HookGetFileType(HANDLE file) {
  Require(file != INVALID_HANDLE_VALUE, "GetFileType on INVALID_HANDLE_VALUE");
  if (!typePlan.hasNumber || FindFile(file) == nullptr) {
    return realGetFileType(file);
  }
  ++typePlan.calls;
  ++typePlan.applied;
  return static_cast<DWORD>(typePlan.number);
}

// Appends the text of `append=` to the file by a handle of the seam's own.
void AppendTo(const OpenFile& file) {
  const HANDLE handle = realCreateFileA(
      file.name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return;
  }
  DWORD written = 0;
  const DWORD length = static_cast<DWORD>(std::strlen(readPlan.append));
  if (realWriteFile(handle, readPlan.append, length, &written, nullptr) &&
      written == length) {
    ++readPlan.applied;
  }
  realCloseHandle(handle);
}

BOOL WINAPI HookReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD got,
                         LPOVERLAPPED overlapped) {
  Require(file != INVALID_HANDLE_VALUE, "ReadFile on INVALID_HANDLE_VALUE");
  Require(buffer != nullptr || count == 0, "ReadFile into a null buffer");
  const OpenFile* target = FindFile(file);
  if (!readPlan.active || target == nullptr) {
    return realReadFile(file, buffer, count, got, overlapped);
  }
  if (readPlan.append != nullptr && readPlan.calls == 0) {
    AppendTo(*target);
  }
  std::size_t most = count;
  const Decision decision = Decide(readPlan, most);
  if (decision.action == Action::kFail) {
    if (got != nullptr) {
      *got = 0;
    }
    return Fail(decision, FALSE);
  }
  if (decision.action == Action::kNothing) {
    if (got != nullptr) {
      *got = 0;
    }
    return TRUE;
  }
  const BOOL read =
      realReadFile(file, buffer, static_cast<DWORD>(most), got, overlapped);
  return decision.action == Action::kFailAfter ? Fail(decision, FALSE) : read;
}

BOOL WINAPI HookWriteFile(HANDLE file, LPCVOID data, DWORD count,
                          LPDWORD written, LPOVERLAPPED overlapped) {
  if (!writePlan.active || file != GetStdHandle(STD_OUTPUT_HANDLE)) {
    return realWriteFile(file, data, count, written, overlapped);
  }
  std::size_t most = count;
  const Decision decision = Decide(writePlan, most);
  if (decision.action == Action::kFail || decision.action == Action::kNothing) {
    if (written != nullptr) {
      *written = 0;
    }
    return decision.action == Action::kFail ? Fail(decision, FALSE) : TRUE;
  }
  const BOOL wrote =
      realWriteFile(file, data, static_cast<DWORD>(most), written, overlapped);
  return decision.action == Action::kFailAfter ? Fail(decision, FALSE) : wrote;
}

DWORD WINAPI HookSetFilePointer(HANDLE file, LONG distance, PLONG high,
                                DWORD method) {
  Require(file != INVALID_HANDLE_VALUE,
          "SetFilePointer on INVALID_HANDLE_VALUE");
  if (seekPlan.active && FindFile(file) != nullptr) {
    std::size_t unused = 0;
    const Decision decision = Decide(seekPlan, unused);
    if (decision.action == Action::kFail) {
      return Fail(decision, INVALID_SET_FILE_POINTER);
    }
  }
  return realSetFilePointer(file, distance, high, method);
}

BOOL WINAPI HookCloseHandle(HANDLE handle) {
  Require(handle != INVALID_HANDLE_VALUE,
          "CloseHandle on INVALID_HANDLE_VALUE");
  OpenFile* file = FindFile(handle);
  if (file == nullptr) {
    return realCloseHandle(handle);
  }
  file->handle = INVALID_HANDLE_VALUE;
  const BOOL closed = realCloseHandle(handle);
  if (closePlan.active) {
    std::size_t unused = 0;
    const Decision decision = Decide(closePlan, unused);
    if (decision.action == Action::kFail) {
      return Fail(decision, FALSE);  // the handle is gone all the same
    }
  }
  return closed;
}

void* __cdecl HookMalloc(std::size_t size) {
  if (allocPlan.from != 0 && size >= allocPlan.from) {
    ++allocPlan.applied;
    errno = ENOMEM;
    return nullptr;
  }
  return realMalloc(size);
}

struct Hook {
  const char* name;
  void* replacement;
  void** original;
};

template <typename Function>
Hook MakeHook(const char* name, Function replacement, Function& original) {
  return {name, reinterpret_cast<void*>(replacement),
          reinterpret_cast<void**>(&original)};
}

// Points every import slot of the program named in `hooks` at its hook and
// keeps what the slot held as the original. Only a patched slot leads to a
// hook, so a hook never runs without its original.
void PatchImports(const Hook* hooks, std::size_t count) {
  auto* const base =
      reinterpret_cast<unsigned char*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
           base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    const DWORD namesAt = library->OriginalFirstThunk != 0
                              ? library->OriginalFirstThunk
                              : library->FirstThunk;
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + namesAt);
    auto* slots =
        reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
        continue;
      }
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(
          base + names->u1.AddressOfData);
      for (std::size_t i = 0; i < count; ++i) {
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name),
                        hooks[i].name) != 0) {
          continue;
        }
        DWORD protection = 0;
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function,
                       PAGE_READWRITE, &protection);
        *hooks[i].original = reinterpret_cast<void*>(slots->u1.Function);
        slots->u1.Function = reinterpret_cast<decltype(slots->u1.Function)>(
            hooks[i].replacement);
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function,
                       protection, &protection);
      }
    }
  }
}

Plan* const kPlans[] = {&openPlan,  &sizePlan, &typePlan,  &readPlan,
                        &writePlan, &seekPlan, &closePlan, &allocPlan};

// Written by the system's own calls, which the hooks no longer reach.
void WriteReport() {
  const char* report = std::getenv("KOVREL_FAULT_REPORT");
  if (report == nullptr || realCreateFileA == nullptr ||
      realWriteFile == nullptr || realCloseHandle == nullptr) {
    return;
  }
  char text[512];
  const DWORD length = static_cast<DWORD>(kovrel::fault::FormatReport(
      kPlans, std::size(kPlans), text, sizeof text));
  const HANDLE handle =
      realCreateFileA(report, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    realWriteFile(handle, text, length, &written, nullptr);
    realCloseHandle(handle);
  }
}

__attribute__((constructor)) void InstallSeam() {
  const kovrel::fault::ErrorNames names{kErrorNames, std::size(kErrorNames)};
  kovrel::fault::ParsePlan("OPEN", openPlan, names);
  kovrel::fault::ParsePlan("FSTAT", sizePlan, names);
  kovrel::fault::ParsePlan("TYPE", typePlan, names);
  kovrel::fault::ParsePlan("READ", readPlan, names);
  kovrel::fault::ParsePlan("WRITE", writePlan, names);
  kovrel::fault::ParsePlan("SEEK", seekPlan, names);
  kovrel::fault::ParsePlan("CLOSE", closePlan, names);
  kovrel::fault::ParsePlan("ALLOC", allocPlan, names);
  const Hook hooks[] = {
      MakeHook("CreateFileA", &HookCreateFileA, realCreateFileA),
      MakeHook("GetFileSize", &HookGetFileSize, realGetFileSize),
      MakeHook("GetFileType", &HookGetFileType, realGetFileType),
      MakeHook("ReadFile", &HookReadFile, realReadFile),
      MakeHook("WriteFile", &HookWriteFile, realWriteFile),
      MakeHook("SetFilePointer", &HookSetFilePointer, realSetFilePointer),
      MakeHook("CloseHandle", &HookCloseHandle, realCloseHandle),
      MakeHook("malloc", &HookMalloc, realMalloc),
  };
  PatchImports(hooks, std::size(hooks));
  std::atexit(WriteReport);
}

}  // namespace
