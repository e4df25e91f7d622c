// app/ is the program: start-up, the line loop and the output writer. It
// may include convert/, fileio/ and what they stand on; nothing includes it.
//
// The line loop: reads the open file line by line, joins the folded lines
// of a "Subject: " header, decodes and converts each line and writes it.
#pragma once

#include "app/text_output.h"
#include "fileio/file_object.h"

namespace kovrel {

// Stops early only when `out` fails; always returns 0.
int ConvertFile(FileObject& file, TextOutput& out);

}  // namespace kovrel
