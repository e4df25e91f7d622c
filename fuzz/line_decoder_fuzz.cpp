// Fuzz target: arbitrary bytes as one line through DecodeEncodedWords and
// then ConvertJisLine, under code page 932 and under 0, both forms of each
// pass (the decoding with every base64 run form) held to its plain byte loop
// (ReferenceDecode, ReferenceConvert): the same bytes, the same length and the
// same set left in force. KanjiMode carries over from one input to the next, as
// it does from line to line in a file. The one-pass form of a header line
// (ConvertSimpleHeaderLine), where it takes the line, is held to the two byte
// loops the same way.
//
// Every buffer is a heap block of exactly the size the design promises is
// enough (the input's length, plus the terminator where one is read or
// written), so AddressSanitizer catches a byte written past it, and a read
// past the input's end.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "codepage/active_code_page.h"
#include "convert/base64_run.h"
#include "convert/line_decoder.h"
#include "fuzz_support.h"
#include "reference/kernel_list.h"
#include "reference/kernel_scope.h"
#include "reference/line_passes.h"

namespace {

// The bytes of `line` in a block of their own: with a terminator after
// them, or exactly as many.
std::unique_ptr<char[]> CopyLine(const std::string& line, bool terminated) {
  std::unique_ptr<char[]> copy(new char[line.size() + (terminated ? 1 : 0)]);
  std::memcpy(copy.get(), line.data(), line.size());
  if (terminated) {
    copy[line.size()] = 0;
  }
  return copy;
}

// `out` holds `expected` and then the terminator.
bool Holds(const char* out, const std::string& expected) {
  return std::memcmp(out, expected.data(), expected.size()) == 0 &&
         out[expected.size()] == 0;
}

std::string DecodeWithActiveForm(const std::string& line) {
  const std::string expected = kovrel::reference::ReferenceDecode(line);
  FUZZ_CHECK(expected.size() <= line.size());
  const std::size_t lineEnd = expected.find('\0') == std::string::npos
                                  ? expected.size()
                                  : expected.find('\0');

  const std::unique_ptr<char[]> in = CopyLine(line, true);
  const std::unique_ptr<char[]> out(new char[line.size() + 1]);
  kovrel::DecodeEncodedWords(in.get(), out.get());
  FUZZ_CHECK(Holds(out.get(), expected));

  const std::unique_ptr<char[]> exact = CopyLine(line, false);
  const std::unique_ptr<char[]> lengthOut(new char[line.size() + 1]);
  const std::size_t length =
      kovrel::DecodeEncodedWords({exact.get(), line.size()}, lengthOut.get());
  FUZZ_CHECK(Holds(lengthOut.get(), expected));
  FUZZ_CHECK(length == lineEnd);

  const std::unique_ptr<char[]> markedOut(new char[line.size() + 1]);
  const kovrel::DecodedLine marked = kovrel::DecodeEncodedWordsOfLine(
      {exact.get(), line.size()}, markedOut.get());
  FUZZ_CHECK(Holds(markedOut.get(), expected));
  FUZZ_CHECK(marked.length == lineEnd);
  // With the line's own LF and CR made bytes that decode alike (outside
  // the alphabet, as they are, and neither "=" nor "?"), any line end in
  // the output was decoded.
  std::string withoutLineEnds = line;
  for (char& c : withoutLineEnds) {
    c = c == '\n' || c == '\r' ? '\x01' : c;
  }
  FUZZ_CHECK(marked.decodedLineEnd ==
             (kovrel::reference::ReferenceDecode(withoutLineEnds)
                  .find_first_of("\r\n") != std::string::npos));
  return expected.substr(0, lineEnd);
}

// Decodes `line`, which holds no zero byte, with both forms and every
// base64 run form; returns the line the next pass gets: the output up to
// its first zero byte.
std::string Decode(const std::string& line) {
  for (const kovrel::Base64RunDecoderInfo& form :
       kovrel::reference::Base64FormsToCompare()) {
    const kovrel::reference::Base64FormScope pinned(form.name);
    FUZZ_CHECK(pinned.pinned());
    DecodeWithActiveForm(line);
  }
  // The chosen form, as the program has it.
  return DecodeWithActiveForm(line);
}

// Converts `line`, which holds no zero byte, with both forms, from the set
// in `kanjiMode`, and leaves there the set in force after it.
void Convert(const std::string& line, std::int32_t& kanjiMode) {
  std::int32_t expectedMode = kanjiMode;
  const std::string expected =
      kovrel::reference::ReferenceConvert(line, expectedMode);
  FUZZ_CHECK(expected.size() <= line.size());
  FUZZ_CHECK(expectedMode == kovrel::kOneByteSet ||
             expectedMode == kovrel::kTwoByteSet);

  const std::unique_ptr<char[]> in = CopyLine(line, true);
  const std::unique_ptr<char[]> out(new char[line.size() + 1]);
  std::int32_t mode = kanjiMode;
  kovrel::ConvertJisLine(in.get(), out.get(), mode);
  FUZZ_CHECK(Holds(out.get(), expected));
  FUZZ_CHECK(mode == expectedMode);

  const std::unique_ptr<char[]> exact = CopyLine(line, false);
  const std::unique_ptr<char[]> lengthOut(new char[line.size() + 1]);
  std::int32_t lengthMode = kanjiMode;
  const std::size_t length = kovrel::ConvertJisLine(
      {exact.get(), line.size()}, lengthOut.get(), lengthMode);
  FUZZ_CHECK(length == expected.size());
  FUZZ_CHECK(Holds(lengthOut.get(), expected));
  FUZZ_CHECK(lengthMode == expectedMode);
  kanjiMode = expectedMode;
}

// The one-pass form of a header line under every base64 run form: where
// it takes the line, the bytes of the two byte loops from the one-byte set,
// which leave that set in force and decode no line end.
void OnePass(const std::string& line) {
  std::string decoded = kovrel::reference::ReferenceDecode(line);
  // A line end that a word decoded, told from the line's own as in
  // DecodeWithActiveForm: ConvertFile writes the one pass's output as it
  // stands, so that none may be there.
  std::string withoutLineEnds = line;
  for (char& c : withoutLineEnds) {
    c = c == '\n' || c == '\r' ? '\x01' : c;
  }
  const bool decodedLineEnd =
      kovrel::reference::ReferenceDecode(withoutLineEnds)
          .find_first_of("\r\n") != std::string::npos;
  decoded.resize(std::strlen(decoded.c_str()));
  std::int32_t mode = kovrel::kOneByteSet;
  const std::string expected =
      kovrel::reference::ReferenceConvert(decoded, mode);
  for (const kovrel::Base64RunDecoderInfo& form :
       kovrel::reference::Base64FormsToCompare()) {
    const kovrel::reference::Base64FormScope pinned(form.name);
    FUZZ_CHECK(pinned.pinned());
    // The line and the bytes past it that the one pass may read, each a
    // closer where a cut word's text would meet it.
    std::string padded = line;
    while (padded.size() < line.size() + kovrel::kSimpleHeaderLineReadPast) {
      padded += padded.size() % 2 == line.size() % 2 ? '?' : '=';
    }
    const std::unique_ptr<char[]> in = CopyLine(padded, false);
    const std::unique_ptr<char[]> work(new char[line.size() + 1]);
    const std::unique_ptr<char[]> out(new char[line.size() + 1]);
    const std::size_t length = kovrel::ConvertSimpleHeaderLine(
        {in.get(), line.size()}, work.get(), out.get());
    if (length == kovrel::kNotSimple) {
      continue;
    }
    FUZZ_CHECK(kovrel::ActiveCodePage == 932);
    // (An ESC may be among a word's base64, which decodes it as any byte
    // outside the alphabet; the bytes compared below hold the rest.)
    FUZZ_CHECK(!decodedLineEnd);
    FUZZ_CHECK(mode == kovrel::kOneByteSet);
    FUZZ_CHECK(length == expected.size());
    FUZZ_CHECK(std::memcmp(out.get(), expected.data(), length) == 0);
  }
}

void DecodeAndConvert(const std::string& line, std::int32_t& kanjiMode) {
  const std::string decoded = Decode(line);
  Convert(decoded, kanjiMode);
  OnePass(line);
  // The raw line too: the converter sees escapes the decoder never makes.
  std::int32_t rawMode = kanjiMode;
  Convert(line, rawMode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  kovrel::reference::ReportUnrunOnce<kovrel::reference::Base64RunForms>(
      "line_decoder_fuzz");
  static std::int32_t kanjiModeUnder932 = 0;
  static std::int32_t kanjiModeUnder0 = 0;
  const auto* bytes = reinterpret_cast<const char*>(data);
  const void* zero = std::memchr(bytes, 0, size);  // a zero ends the line
  const std::string line(
      bytes,
      zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes)
           : size);
  kovrel::ActiveCodePage = 932;
  DecodeAndConvert(line, kanjiModeUnder932);
  kovrel::ActiveCodePage = 0;
  DecodeAndConvert(line, kanjiModeUnder0);
  return 0;
}
