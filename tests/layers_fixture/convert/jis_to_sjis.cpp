#include "convert/line_decoder.h"
#include "codepage/active_code_page.h"
#include "simd/simd.h"
#include "text/line_end.h"
#include "fileio/file_object.h"
  #  include <app/text_output.h>
#include "../fileio/line_scan.h"
#include "tests/test_files.h"
// #include "fileio/only_a_comment.h" is no include line
