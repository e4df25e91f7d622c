// Fuzz target: the whole program's work on arbitrary bytes as the input
// file: open in memory mode, then convert into a memory buffer, under code
// page 932, once with the line loop alone (ConvertFileByLines) and once
// with ConvertFile for every kernel and every base64 run form this machine
// can run. All must give the same bytes and end in the same state.
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/convert_file.h"
#include "codepage/active_code_page.h"
#include "convert/base64_run.h"
#include "convert/fast_lines.h"
#include "fuzz_support.h"
#include "reference/file_conversion.h"
#include "reference/kernel_list.h"
#include "reference/kernel_scope.h"

namespace {

kovrel::reference::FileConversion Convert(
    const std::string& name, kovrel::reference::FileDriver driver) {
  kovrel::reference::FileConversion result =
      kovrel::reference::ConvertFileToString(name, driver);
  if (!result.fault.empty()) {
    std::fprintf(stderr, "%s\n", result.fault.c_str());
  }
  FUZZ_CHECK(result.fault.empty());
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using kovrel::reference::Base64RunForms;
  using kovrel::reference::FusedPassKernels;
  kovrel::reference::ReportUnrunOnce<FusedPassKernels>("convert_file_fuzz");
  kovrel::reference::ReportUnrunOnce<Base64RunForms>("convert_file_fuzz");
  kovrel::ActiveCodePage = 932;
  const std::string& name = kovrel::fuzz::WriteInputFile(data, size);
  const auto wanted = Convert(name, kovrel::ConvertFileByLines);
  // Each byte of the file gives at most two (an LF becomes CR LF), and a
  // line split for length or a last line without an end adds one CR LF.
  const std::size_t splits = size / 4095 + 1;
  FUZZ_CHECK(wanted.out.size() <= 2 * size + 2 * splits);
  FUZZ_CHECK(size != 0 || wanted.out.empty());
  FUZZ_CHECK(wanted.state.position == size);

  for (const kovrel::Base64RunDecoderInfo& form :
       kovrel::reference::Base64FormsToCompare()) {
    const kovrel::reference::Base64FormScope formPinned(form.name);
    FUZZ_CHECK(formPinned.pinned());
    for (const kovrel::FastLinesKernelInfo& info :
         kovrel::reference::KernelsToCompare()) {
      const kovrel::reference::KernelScope pinned(info.name);
      FUZZ_CHECK(pinned.pinned());
      const auto got = Convert(name, kovrel::ConvertFile);
      if (got.out != wanted.out || !(got.state == wanted.state)) {
        std::fprintf(stderr,
                     "the %s kernel with the %s base64 form parts from the "
                     "line loop\n",
                     info.name, form.name);
      }
      FUZZ_CHECK(got.out == wanted.out);
      FUZZ_CHECK(got.state == wanted.state);
    }
  }
  return 0;
}
