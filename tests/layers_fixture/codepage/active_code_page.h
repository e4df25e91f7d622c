#pragma once
#include <cstddef>
#include "codepage/active_code_page.h"
#include "simd/simd.h"
#include "fileio/file_object.h"
#include "text/line_end.h"
