/*
 * Runs the given driver over a file opened in memory and gathers what it writes in a string,
 * noting failures in the result's fault.
 */
#include "reference/file_conversion.h"

#include <cstddef>
#include <memory>

namespace kovrel::reference {
namespace {

int AppendToString(void* context, const char* data, std::size_t size) {
  static_cast<std::string*>(context)->append(data, size);
  return 0;
}

}  // namespace

FileConversion ConvertFileToString(const std::string& path, FileDriver driver) {
  FileConversion result;
  FileObject file;
  if (file.Open(path.c_str(), OpenInMemory | OpenText | ShareRead) != 1) {
    result.fault = "cannot open " + path;
    return result;
  }
  // On the heap: its buffer is large for a stack frame.
  auto out = std::make_unique<TextOutput>(AppendToString, &result.out);
  const int status = driver(file, *out, &result.state);
  if (status != 0) {
    result.fault = "the driver returned " + std::to_string(status);
  }
  // The flush follows even a failed driver, so both faults can be reported, joined by a comma;
  // after a failed open neither is tried.
  if (!out->Flush()) {
    result.fault += result.fault.empty() ? "" : ", ";
    result.fault += "the flush failed";
  }
  return result;
}

}  // namespace kovrel::reference
