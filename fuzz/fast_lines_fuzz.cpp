// Fuzz target: the fused pass. Every kernel this CPU runs, and the AVX2
// walk of the other block width (OtherAvx2WidthToCompare), must give
// what the plain kernel gives (consumed, written, the bytes, KanjiMode), and
// the plain kernel what the line loop would write for the lines it takes
// (ReferenceLineLoop), which must be lines a kernel may take.
//
// Bit 0 of the first byte picks the starting set; with bit 1 the text is
// lines of mail made of pieces (RandomLines), the rest of the input giving
// the choices, else the rest of the input is the text itself. The next two
// bytes (when the first of them has its top bit) give a capacity. The text
// is a heap block of exactly its size plus the read slack, the output one
// of exactly the capacity, so AddressSanitizer catches a read or store
// beyond.
#include <cstdint>
#include <string>

#include "codepage/active_code_page.h"
#include "convert/fast_lines.h"
#include "convert/fast_lines_kernels.h"
#include "convert/line_decoder.h"
#include "fuzz_support.h"
#include "reference/kernel_list.h"
#include "reference/kernel_run.h"
#include "reference/line_loop_model.h"
#include "reference/random_lines.h"

namespace {

kovrel::reference::KernelOutcome Run(kovrel::FastLinesKernel kernel,
                                     const std::uint8_t* text, std::size_t size,
                                     std::size_t capacity,
                                     std::int32_t kanjiMode) {
  // Slack that would change the result if it were taken for text.
  const kovrel::reference::KernelOutcome o =
      kovrel::reference::RunOnExactBlocks(
          kernel, {reinterpret_cast<const char*>(text), size}, capacity,
          kanjiMode, '\n');
  FUZZ_CHECK(o.consumed <= size);
  FUZZ_CHECK(o.written <= capacity);
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  kovrel::reference::ReportUnrunOnce<kovrel::reference::FusedPassKernels>(
      "fast_lines_fuzz");
  if (size < 3) {
    return 0;
  }
  const std::int32_t kanjiMode =
      (data[0] & 1) != 0 ? kovrel::kTwoByteSet : kovrel::kOneByteSet;
  std::string generated;
  const std::uint8_t* text = data + 3;
  std::size_t length = size - 3;
  if ((data[0] & 2) != 0) {
    kovrel::reference::RandomLines choices(text, length);
    const auto end = static_cast<kovrel::reference::LineEnd>(choices.Below(5));
    const auto& pieces = kovrel::reference::MailPieces(choices.Below(2) == 0);
    generated = choices.Text(pieces, choices.Below(200), 12, end);
    text = reinterpret_cast<const std::uint8_t*>(generated.data());
    length = generated.size();
  }
  // Room for everything, or a capacity that may cut the text short.
  const std::size_t capacity =
      (data[1] & 0x80) != 0 ? (std::size_t{data[1] & 0x7Fu} << 8 | data[2])
                            : 2 * length + 2 * kovrel::kFastLinesMaxLine;

  kovrel::ActiveCodePage = 932;
  const auto plain =
      Run(&kovrel::ConvertPlainLines, text, length, capacity, kanjiMode);
  const kovrel::reference::LineLoopResult loop =
      kovrel::reference::ReferenceLineLoop(
          {reinterpret_cast<const char*>(text), length}, plain.consumed,
          kanjiMode, kovrel::reference::TextEnd::kMoreFollows);
  FUZZ_CHECK(loop.fault.empty());
  FUZZ_CHECK(loop.output == plain.output);
  FUZZ_CHECK(loop.kanjiMode == plain.kanjiMode);
  for (const kovrel::FastLinesKernelInfo& info :
       kovrel::reference::KernelsToCompare()) {
    const auto got = Run(info.kernel, text, length, capacity, kanjiMode);
    FUZZ_CHECK(got.consumed == plain.consumed);
    FUZZ_CHECK(got.written == plain.written);
    FUZZ_CHECK(got.output == plain.output);
    FUZZ_CHECK(got.kanjiMode == plain.kanjiMode);
  }
  // The AVX2 walk of the block width the build's kernel does not use.
  if (const kovrel::FastLinesKernelInfo* other =
          kovrel::reference::OtherAvx2WidthToCompare()) {
    const auto got = Run(other->kernel, text, length, capacity, kanjiMode);
    FUZZ_CHECK(got.consumed == plain.consumed);
    FUZZ_CHECK(got.written == plain.written);
    FUZZ_CHECK(got.output == plain.output);
    FUZZ_CHECK(got.kanjiMode == plain.kanjiMode);
  }
  return 0;
}
