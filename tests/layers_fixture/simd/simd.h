#pragma once
#include <cstdint>
#include "simd/other.h"
#include "codepage/active_code_page.h"
