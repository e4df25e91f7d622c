// Fuzz target: the whole program's work on arbitrary bytes as the input
// file: open in memory mode, then convert into a memory buffer, under code
// page 932, once with the line loop alone (ConvertFileByLines) and once
// with ConvertFile for every kernel and every base64 run form this machine
// can run. All must give the same bytes and end in the same state.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/convert_file.h"
#include "app/text_output.h"
#include "codepage/active_code_page.h"
#include "convert/base64_run.h"
#include "convert/fast_lines.h"
#include "fileio/file_object.h"
#include "fuzz_support.h"
#include "reference/kernel_scope.h"

namespace {

int AppendToString(void* context, const char* data, std::size_t size) {
  static_cast<std::string*>(context)->append(data, size);
  return 0;
}

struct Converted {
  std::string output;
  kovrel::ConvertState state;
};

using Driver = int (*)(kovrel::FileObject&, kovrel::TextOutput&,
                       kovrel::ConvertState*);

Converted Convert(const std::string& name, Driver driver) {
  kovrel::FileObject file;
  FUZZ_CHECK(file.Open(name.c_str(), kovrel::OpenInMemory | kovrel::OpenText |
                                         kovrel::ShareRead) == 1);
  Converted result;
  // On the heap: its buffer is large for a stack frame.
  auto out = std::make_unique<kovrel::TextOutput>(AppendToString,
                                                  &result.output);
  FUZZ_CHECK(driver(file, *out, &result.state) == 0);
  FUZZ_CHECK(out->Flush());
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  kovrel::ActiveCodePage = 932;
  const std::string& name = kovrel::fuzz::WriteInputFile(data, size);
  const Converted wanted = Convert(name, kovrel::ConvertFileByLines);
  // Each byte of the file gives at most two (an LF becomes CR LF), and a
  // line split for length or a last line without an end adds one CR LF.
  const std::size_t splits = size / 4095 + 1;
  FUZZ_CHECK(wanted.output.size() <= 2 * size + 2 * splits);
  FUZZ_CHECK(size != 0 || wanted.output.empty());
  FUZZ_CHECK(wanted.state.position == size);

  for (const kovrel::Base64RunDecoderInfo& form :
       kovrel::AvailableBase64RunDecoders()) {
    FUZZ_CHECK(kovrel::PinBase64RunDecoderForTesting(form.name));
    for (const kovrel::FastLinesKernelInfo& info :
         kovrel::AvailableFastLinesKernels()) {
      const kovrel::reference::KernelScope pinned(info.name);
      FUZZ_CHECK(pinned.pinned());
      const Converted got = Convert(name, kovrel::ConvertFile);
      if (got.output != wanted.output || !(got.state == wanted.state)) {
        std::fprintf(stderr,
                     "the %s kernel with the %s base64 form parts from the "
                     "line loop\n",
                     info.name, form.name);
      }
      FUZZ_CHECK(got.output == wanted.output);
      FUZZ_CHECK(got.state == wanted.state);
    }
  }
  FUZZ_CHECK(kovrel::PinBase64RunDecoderForTesting(
      kovrel::AvailableBase64RunDecoders().back().name));
  return 0;
}
