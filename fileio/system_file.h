// The file interface FileObject is written against: the Windows file calls
// and values, taken from the system on Windows and provided over POSIX
// elsewhere.
#pragma once

#if defined(_WIN32)
#include "fileio/system_file_win32.h"
#else
#include "fileio/system_file_posix.h"
#endif
