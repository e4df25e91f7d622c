// The file interface FileObject is written against: the Windows file calls
// and values, taken from the system on Windows and provided over POSIX
// elsewhere.
#pragma once

#if defined(_WIN32)
#include <windows.h>
namespace kovrel::sys {
inline constexpr char kPathSeparator = '\\';
}  // namespace kovrel::sys
#else
#include "fileio/system_file_posix.h"
#endif
