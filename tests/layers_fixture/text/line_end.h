#pragma once
#include <cstddef>
#include "text/other.h"
#include "simd/simd.h"
#include "convert/line_rules.h"
