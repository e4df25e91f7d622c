// The subset of the Windows file interface that FileObject uses, over POSIX
// descriptors. Each call does what FileObject expects of its Windows
// namesake; share modes are accepted but not enforced. A call tells of a
// failure by its result alone: FileObject never asks why a call failed, so
// no last-error code is kept (errno holds whatever the system left there).
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

namespace kovrel::sys {

using HANDLE = void*;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(-1);

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD FILE_SHARE_READ = 0x00000001u;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002u;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080u;
inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
inline constexpr DWORD FILE_TYPE_UNKNOWN = 0;
inline constexpr DWORD FILE_TYPE_DISK = 1;
inline constexpr DWORD FILE_TYPE_CHAR = 2;
inline constexpr DWORD FILE_TYPE_PIPE = 3;
inline constexpr std::size_t MAX_PATH = PATH_MAX;
inline constexpr char kPathSeparator = '/';

// Opens anything but a directory: a regular file, and also a FIFO, a socket
// or a device (memory mode refuses those after the open, by their type).
// Never waits: a FIFO with no writer does not block the open.
HANDLE CreateFileA(const char* name, DWORD access, DWORD shareMode,
                   void* security, DWORD disposition, DWORD attributes,
                   HANDLE templateFile);
// Reads until `count` bytes, the end of the file or an error.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* got,
              void* overlapped);
// Writes until `count` bytes are out or an error.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written,
               void* overlapped);
// Moves the offset; fails when the new offset is negative or does not fit
// in 32 bits. There is no high part: `distanceHigh` must be null.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh,
                     DWORD method);
// Size of a regular file; fails for anything else (pipes, devices).
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
// FILE_TYPE_DISK for a regular file or a block device, FILE_TYPE_CHAR for a
// character device, FILE_TYPE_PIPE for a FIFO or a socket, else (and when
// the type cannot be had) FILE_TYPE_UNKNOWN.
DWORD GetFileType(HANDLE file);
BOOL CloseHandle(HANDLE file);

}  // namespace kovrel::sys
