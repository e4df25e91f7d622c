// Fuzz target: the fused pass. Every kernel this CPU runs must give what
// the plain kernel gives (consumed, written, the bytes, KanjiMode), and the
// plain kernel what the line loop would write for the lines it takes: each
// decoded, converted and ended with CR LF, each one ReadLine would return
// whole and the loop would not treat as a Subject.
//
// The first byte picks the starting set, the next two (when the first of
// them has its top bit) a capacity; the rest is the text. The text is a
// heap block of exactly its size plus the read slack, the output one of
// exactly the capacity, so AddressSanitizer catches a read or store beyond.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codepage/active_code_page.h"
#include "convert/fast_lines.h"
#include "convert/line_decoder.h"
#include "fuzz_support.h"

namespace {

struct Outcome {
  kovrel::FastLinesResult result;
  std::string output;
  std::int32_t kanjiMode;
};

Outcome Run(kovrel::FastLinesKernel kernel, const std::uint8_t* text,
            std::size_t size, std::size_t capacity, std::int32_t kanjiMode) {
  const std::unique_ptr<unsigned char[]> in(
      new unsigned char[size + kovrel::kFastLinesReadSlack]);
  std::memcpy(in.get(), text, size);
  // Slack that would change the result if it were taken for text.
  std::memset(in.get() + size, '\n', kovrel::kFastLinesReadSlack);
  const std::unique_ptr<unsigned char[]> out(new unsigned char[capacity]);
  Outcome o{{0, 0}, {}, kanjiMode};
  o.result = kernel(in.get(), size, out.get(), capacity, o.kanjiMode);
  FUZZ_CHECK(o.result.consumed <= size);
  FUZZ_CHECK(o.result.written <= capacity);
  o.output.assign(reinterpret_cast<const char*>(out.get()), o.result.written);
  return o;
}

// What the line loop writes for the lines in text[0, consumed).
std::string LineLoop(const std::uint8_t* text,
                     std::size_t consumed, std::int32_t& kanjiMode) {
  std::string output;
  std::size_t start = 0;
  while (start < consumed) {
    const auto* line = reinterpret_cast<const char*>(text + start);
    const auto* lf = static_cast<const char*>(
        std::memchr(line, '\n', consumed - start));
    FUZZ_CHECK(lf != nullptr);  // only whole lines are taken
    const auto n = static_cast<std::size_t>(lf - line);
    FUZZ_CHECK(n < 4095);
    FUZZ_CHECK(std::memchr(line, '\r', n) == nullptr);
    FUZZ_CHECK(std::memchr(line, 0, n) == nullptr);
    FUZZ_CHECK(n < 9 || std::memcmp(line, "Subject: ", 9) != 0);
    std::vector<char> work(n + 1);
    std::vector<char> converted(n + 1);
    const std::size_t decoded =
        kovrel::DecodeEncodedWords({line, n}, work.data());
    output.append(converted.data(),
                  kovrel::ConvertJisLine({work.data(), decoded},
                                                 converted.data(), kanjiMode));
    output += "\r\n";
    start += n + 1;
  }
  return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 3) {
    return 0;
  }
  const std::int32_t kanjiMode =
      (data[0] & 1) != 0 ? kovrel::kTwoByteSet : kovrel::kOneByteSet;
  const std::uint8_t* const text = data + 3;
  const std::size_t length = size - 3;
  // Room for everything, or a capacity that may cut the text short.
  const std::size_t capacity =
      (data[1] & 0x80) != 0 ? (std::size_t{data[1] & 0x7Fu} << 8 | data[2])
                            : 2 * length + 2 * kovrel::kFastLinesMaxLine;

  kovrel::ActiveCodePage = 932;
  const Outcome plain =
      Run(&kovrel::ConvertPlainLines, text, length, capacity, kanjiMode);
  std::int32_t loopMode = kanjiMode;
  FUZZ_CHECK(LineLoop(text, plain.result.consumed, loopMode) ==
             plain.output);
  FUZZ_CHECK(loopMode == plain.kanjiMode);
  for (const kovrel::FastLinesKernelInfo& info :
       kovrel::AvailableFastLinesKernels()) {
    const Outcome got = Run(info.kernel, text, length, capacity, kanjiMode);
    FUZZ_CHECK(got.result.consumed == plain.result.consumed);
    FUZZ_CHECK(got.result.written == plain.result.written);
    FUZZ_CHECK(got.output == plain.output);
    FUZZ_CHECK(got.kanjiMode == plain.kanjiMode);
  }
  return 0;
}
