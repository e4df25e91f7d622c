// Fuzz target: arbitrary bytes as one line through DecodeEncodedWords and
// then ConvertJisLine, under code page 932 and under 0. KanjiMode carries
// over from one input to the next, as it does from line to line in a file.
//
// Every buffer is a heap block of exactly the size the design promises is
// enough (the input's length plus the terminator), so AddressSanitizer
// catches a byte written past it, and a read past the input's terminator.
#include <cstdint>
#include <cstring>
#include <memory>

#include "codepage/active_code_page.h"
#include "convert/line_decoder.h"
#include "fuzz_support.h"

namespace {

std::unique_ptr<char[]> CopyLine(const char* line, std::size_t length) {
  std::unique_ptr<char[]> copy(new char[length + 1]);
  std::memcpy(copy.get(), line, length);
  copy[length] = 0;
  return copy;
}

// The output fits in a buffer of the input's size and is terminated there.
std::size_t CheckedLength(const char* out, std::size_t inputLength) {
  const void* terminator = std::memchr(out, 0, inputLength + 1);
  FUZZ_CHECK(terminator != nullptr);
  return static_cast<std::size_t>(static_cast<const char*>(terminator) - out);
}

void Convert(const char* in, std::size_t length, std::int32_t& kanjiMode) {
  std::unique_ptr<char[]> out(new char[length + 1]);
  kovrel::ConvertJisLine(in, out.get(), kanjiMode);
  CheckedLength(out.get(), length);
  FUZZ_CHECK(kanjiMode == 0 || kanjiMode == 1);
}

void DecodeAndConvert(const char* line, std::size_t length,
                      std::int32_t& kanjiMode) {
  const std::unique_ptr<char[]> in = CopyLine(line, length);
  std::unique_ptr<char[]> decoded(new char[length + 1]);
  kovrel::DecodeEncodedWords(in.get(), decoded.get());
  const std::size_t decodedLength = CheckedLength(decoded.get(), length);
  const std::unique_ptr<char[]> work = CopyLine(decoded.get(), decodedLength);
  Convert(work.get(), decodedLength, kanjiMode);
  // The raw line too: the converter sees escapes the decoder never makes.
  std::int32_t rawMode = kanjiMode;
  Convert(in.get(), length, rawMode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static std::int32_t kanjiModeUnder932 = 0;
  static std::int32_t kanjiModeUnder0 = 0;
  const auto* line = reinterpret_cast<const char*>(data);
  const void* zero = std::memchr(line, 0, size);  // a zero ends the line
  const std::size_t length =
      zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - line)
           : size;
  kovrel::ActiveCodePage = 932;
  DecodeAndConvert(line, length, kanjiModeUnder932);
  kovrel::ActiveCodePage = 0;
  DecodeAndConvert(line, length, kanjiModeUnder0);
  return 0;
}
