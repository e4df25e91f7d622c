// Fuzz target: the whole program's work on arbitrary bytes as the input
// file: open in memory mode, then ConvertFile into a memory buffer, under
// code page 932.
#include <cstdint>
#include <memory>
#include <string>

#include "app/convert_file.h"
#include "app/text_output.h"
#include "codepage/active_code_page.h"
#include "fileio/file_object.h"
#include "fuzz_support.h"

namespace {

int AppendToString(void* context, const char* data, std::size_t size) {
  static_cast<std::string*>(context)->append(data, size);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  kovrel::ActiveCodePage = 932;
  const std::string& name = kovrel::fuzz::WriteInputFile(data, size);
  kovrel::FileObject file;
  FUZZ_CHECK(file.Open(name.c_str(), kovrel::OpenInMemory | kovrel::OpenText |
                                         kovrel::ShareRead) == 1);
  std::string output;
  // On the heap: its buffer is large for a stack frame.
  auto out = std::make_unique<kovrel::TextOutput>(AppendToString, &output);
  FUZZ_CHECK(kovrel::ConvertFile(file, *out) == 0);
  FUZZ_CHECK(out->Flush());
  // Each byte of the file gives at most two (an LF becomes CR LF), and a
  // line split for length or a last line without an end adds one CR LF.
  const std::size_t splits = size / 4095 + 1;
  FUZZ_CHECK(output.size() <= 2 * size + 2 * splits);
  FUZZ_CHECK(size != 0 || output.empty());
  return 0;
}
