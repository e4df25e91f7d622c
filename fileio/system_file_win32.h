// The Windows file interface itself: FileObject calls CreateFileA, ReadFile,
// WriteFile, SetFilePointer, GetFileSize, GetFileType and CloseHandle from
// the system. What the system does not name as a value is given here.
#pragma once

#include <windows.h>

namespace kovrel::sys {

inline constexpr char kPathSeparator = '\\';

}  // namespace kovrel::sys
