// app/ is the program: start-up, the line loop and the output writer. It
// may include convert/, fileio/ and what they stand on; nothing includes it.
//
// The line loop: reads the open file line by line, joins the folded lines
// of a "Subject: " header, decodes and converts each line and writes it.
#pragma once

#include <cstdint>

#include "app/text_output.h"
#include "fileio/file_object.h"

namespace kovrel {

// What the loop carries from one line to the next, and where the file
// stands, once it has stopped.
struct ConvertState {
  std::int32_t kanjiMode = 0;
  bool subjectMode = false;
  std::uint32_t position = 0;

  bool operator==(const ConvertState&) const = default;
};

// Stops early only when `out` fails; always returns 0. Where the file is in
// memory and the code page is 932, stretches of lines that need no more
// than the pair conversion go from the image to `out` in one pass, and the
// other lines are read in place in the image; the bytes written and the
// state reached are those of ConvertFileByLines. The file is one opened
// with OpenText.
// `end`, when given, receives the state at the end.
int ConvertFile(FileObject& file, TextOutput& out, ConvertState* end = nullptr);

// The same, one line at a time through ReadLine and the line decoder: the
// reference that ConvertFile is checked against.
int ConvertFileByLines(FileObject& file, TextOutput& out,
                       ConvertState* end = nullptr);

}  // namespace kovrel
