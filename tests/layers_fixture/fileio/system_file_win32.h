#pragma once
#if defined(_WIN32)
#include <windows.h>
#include "convert/line_decoder.h"
#endif
#include "line_scan.h"
#include "codepage/active_code_page.h"
#include "simd/simd.h"
#include "text/line_end.h"
#include "app/convert_file.h"
