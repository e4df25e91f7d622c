// The whole line loop on a file, into memory: the file opened in memory
// mode, as the program opens it, and converted by ConvertFile or by the
// plain ConvertFileByLines into a string.
#pragma once

#include <string>

#include "app/convert_file.h"
#include "app/text_output.h"
#include "fileio/file_object.h"

namespace kovrel::reference {

using FileDriver = int (*)(FileObject&, TextOutput&, ConvertState*);

struct FileConversion {
  std::string out;
  ConvertState state;
  // What went wrong on the way (the open, the driver's result, the final
  // flush); empty when nothing did.
  std::string fault;
};

FileConversion ConvertFileToString(const std::string& path, FileDriver driver);

}  // namespace kovrel::reference
