// The line passes scan and copy a word at a time. These tests hold them to
// plain byte-by-byte loops on inputs that put the bytes that matter at every
// offset within a word and lines that end right at a word boundary. Inputs
// and outputs are exact-size heap blocks, so that a checked build reports
// any read or write beyond them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "byte_diff.h"
#include "code_page_scope.h"
#include "convert/line_decoder.h"
#include "fileio/file_object.h"
#include "fileio/line_scan.h"
#include "reference/line_passes.h"
#include "reference/random_lines.h"
#include "reference/reader_model.h"
#include "test_files.h"

namespace kovrel {
namespace {

using test::Show;

using reference::ReferenceConvert;
using reference::ReferenceDecode;

// --- Calls on exact-size blocks --------------------------------------------

// Decoded text may hold zero bytes, so the whole output is compared; the
// length-aware form, given the line without its terminator, must write the
// same and return where the line now ends, at the first zero byte.
void ExpectDecodesLikeReference(const std::string& line) {
  const std::string expected = ReferenceDecode(line);
  ASSERT_LT(expected.size(), line.size() + 1);
  const std::vector<char> in(line.c_str(), line.c_str() + line.size() + 1);
  std::vector<char> out(line.size() + 1, '\x7f');
  DecodeEncodedWords(in.data(), out.data());
  EXPECT_EQ(Show(std::string(out.data(), expected.size() + 1)),
            Show(expected + '\0'))
      << "input " << line;
  const std::string text = line.substr(0, line.find('\0'));
  const std::vector<char> exact(text.begin(), text.end());
  std::vector<char> lengthOut(text.size() + 1, '\x7f');
  const std::size_t length =
      DecodeEncodedWords({exact.data(), exact.size()}, lengthOut.data());
  EXPECT_EQ(Show(std::string(lengthOut.data(), expected.size() + 1)),
            Show(expected + '\0'))
      << "input " << line;
  EXPECT_EQ(length, expected.find('\0') == std::string::npos
                        ? expected.size()
                        : expected.find('\0'))
      << "input " << line;
}

// Through both forms, which must agree on the text, its length and the set
// left in force; the length-aware one gets no terminator to read.
std::string Convert(const std::string& line, std::int32_t& mode) {
  const std::vector<char> in(line.c_str(), line.c_str() + line.size() + 1);
  std::vector<char> out(line.size() + 1);
  std::int32_t lengthMode = mode;
  ConvertJisLine(in.data(), out.data(), mode);
  const std::string text = line.substr(0, line.find('\0'));
  const std::vector<char> exact(text.begin(), text.end());
  std::vector<char> lengthOut(text.size() + 1, '\x7f');
  const std::size_t length = ConvertJisLine({exact.data(), exact.size()},
                                            lengthOut.data(), lengthMode);
  EXPECT_EQ(Show(std::string(lengthOut.data(), length + 1)),
            Show(std::string(out.data()) + '\0'))
      << "input " << Show(line);
  EXPECT_EQ(lengthMode, mode) << "input " << Show(line);
  return out.data();
}

// --- ConvertJisLine ---------------------------------------------------------

// Under code page 932 and another, starting in either set.
void ExpectConvertsLikeReference(const std::string& line) {
  for (const std::uint32_t codePage : {932u, 0u}) {
    const test::CodePageScope scope(codePage);
    for (const std::int32_t start : {0, 1}) {
      std::int32_t mode = start;
      std::int32_t expectedMode = start;
      const std::string expected = ReferenceConvert(line, expectedMode);
      EXPECT_EQ(Show(Convert(line, mode)), Show(expected))
          << "input " << Show(line) << "code page " << codePage << " mode "
          << start;
      EXPECT_EQ(mode, expectedMode) << "input " << Show(line);
    }
  }
}

TEST(BlockScan, ConvertJisLineFindsAnEscapeAtEveryOffset) {
  // Past 64 bytes, where the search for escapes takes its next window.
  for (std::size_t length = 0; length <= 70; ++length) {
    for (const std::string escape :
         {"\x1b$B", "\x1b(B", "\x1b(J", "\x1b$@", "\x1b", "\x1b$", "\x1b("}) {
      for (std::size_t at = 0; at <= length; ++at) {
        std::string line(length, '\x30');
        line.insert(at, escape);
        ExpectConvertsLikeReference(line);
        ExpectConvertsLikeReference(line.substr(0, line.size() - 1));
      }
    }
  }
}

TEST(BlockScan, ConvertJisLineMatchesOnMixedLines) {
  const std::vector<std::string> pieces = {
      "\x1b$B", "\x1b(B", "\x1b(J", "\x1b$@", "\x1b",
      "\x1b$",  "\x1b(",  "0!",     "~~",     "!",
      "A",      "plain ", " ",      "\x80",   "\xFF",
      "\x7F",   "$",      "(",      "B",      "\x24\x22\x25\x60"};
  reference::RandomLines lines(12345);
  for (int i = 0; i < 40000; ++i) {
    ExpectConvertsLikeReference(lines.Line(pieces, lines.Below(24)));
  }
}

TEST(BlockScan, ConvertJisLineConvertsEveryPairInLongRuns) {
  // Runs long enough to be converted many pairs at a time: one first byte
  // with every second byte, and one second byte with every first byte.
  for (char fixed = 0x21; fixed <= 0x7E; ++fixed) {
    std::string sameFirst = "\x1b$B";
    std::string sameSecond = "\x1b$B";
    for (char other = 0x21; other <= 0x7E; ++other) {
      sameFirst += {fixed, other};
      sameSecond += {other, fixed};
    }
    ExpectConvertsLikeReference(sameFirst);
    ExpectConvertsLikeReference(sameSecond);
  }
}

TEST(BlockScan, ConvertJisLineRunsOfEveryLengthNearTheLineEnd) {
  // The last bytes of a run, copied or converted in pieces that may
  // overlap what came before: runs of every length that end at the line's
  // end or a few bytes before it, after text that puts them at each side of
  // a block's end, and with a byte outside 0x21..0x7E at each place of the
  // last 16.
  for (const std::string set : {"", "\x1b$B"}) {
    for (const std::size_t before : {0u, 1u, 5u, 15u, 16u, 17u}) {
      for (std::size_t length = 0; length <= 40; ++length) {
        std::string run;
        for (std::size_t i = 0; i < length; ++i) {
          run += static_cast<char>(0x21 + (i * 11 + before) % 0x5E);
        }
        const std::string head = std::string(before, 'h') + set;
        for (const std::string after : {"", "\x1b(B", "\x1b(Bab"}) {
          ExpectConvertsLikeReference(head + run + after);
          for (std::size_t at = length > 16 ? length - 16 : 0; at < length;
               ++at) {
            for (const char outside : {'\x20', '\x80'}) {
              std::string marked = run;
              marked[at] = outside;
              ExpectConvertsLikeReference(head + marked + after);
            }
          }
        }
      }
    }
  }
}

// --- DecodeEncodedWords -----------------------------------------------------

TEST(BlockScan, DecodeEncodedWordsFindsAnOpenerAtEveryOffset) {
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (const std::string word :
           {"=?ISO-2022-JP?B?GyRC?=", "=?iso-2022-jp?b?QUJD",
            "=?ISO-2022-JP?B?QU", "=?ISO-2022-JP?", "=",
            "=?ISO-2022-JP?B?QQBC?="}) {  // 'A', 0, 'B'
        std::string line(length, 'x');
        line.insert(at, word);
        ExpectDecodesLikeReference(line);
      }
    }
  }
}

TEST(BlockScan, DecodeEncodedWordsMatchesOnMixedLines) {
  const std::vector<std::string> pieces = {"=?ISO-2022-JP?B?",
                                           "=?Iso-2022-jp?b?",
                                           "?=",
                                           "=",
                                           "?",
                                           "==",
                                           "GyRC",
                                           "QUJD",
                                           "AB=A",
                                           "Zg",
                                           "+/",
                                           "x",
                                           "QQBC",
                                           "AAAA",
                                           " ",
                                           "\x80",
                                           "\x1b",
                                           "=?ISO-2022-JP?Q?"};
  reference::RandomLines lines(12345);
  for (int i = 0; i < 20000; ++i) {
    const std::string line = lines.Line(pieces, lines.Below(16));
    ExpectDecodesLikeReference(line);
  }
}

// --- ReadLine ---------------------------------------------------------------

struct ReadResult {
  std::uint32_t count = 0;
  std::string line;
  bool operator==(const ReadResult&) const = default;
};

// Every result of ReadLine with `capacity` until the end of `text`.
std::vector<ReadResult> ReferenceReadAll(const std::string& text,
                                         std::uint32_t capacity) {
  reference::ReaderModel model(text);
  std::vector<ReadResult> results;
  while (!model.IsAtEnd()) {
    ReadResult result;
    result.count = model.ReadLine(result.line, capacity);
    results.push_back(result);
  }
  return results;
}

std::vector<ReadResult> ReadAll(const std::string& path,
                                std::uint32_t capacity) {
  FileObject file;
  EXPECT_EQ(file.Open(path.c_str(), OpenInMemory | OpenText | ShareRead), 1);
  std::vector<ReadResult> results;
  std::vector<char> buffer(capacity);
  while (!file.IsAtEnd()) {
    const std::uint32_t count = file.ReadLine(buffer.data(), capacity);
    results.push_back({count, std::string(buffer.data())});
  }
  return results;
}

TEST(BlockScan, BothLineEndScansStopAtEveryOffset) {
  using Scan = std::uint32_t (*)(const unsigned char*, std::uint32_t, char*);
  for (const Scan scan : {&CopyToLineEnd, &CopyToLineEndByWords}) {
    for (std::uint32_t count = 0; count <= 40; ++count) {
      for (const char end : {'\n', '\r', '\0', 'x'}) {  // 'x': no line end
        for (std::uint32_t at = 0; at < count || at == 0; ++at) {
          std::vector<unsigned char> in(count);
          for (std::uint32_t i = 0; i < count; ++i) {
            in[i] = static_cast<unsigned char>(i == at ? end : 'a' + i % 26);
          }
          // A second line end later must not be the one found.
          if (at + 3 < count) {
            in[at + 3] = '\n';
          }
          const std::uint32_t expected =
              end == 'x' ? std::min(count, at + 3) : std::min(count, at);
          std::vector<char> out(count);
          const std::uint32_t copied = scan(in.data(), count, out.data());
          ASSERT_EQ(copied, expected) << "count " << count << " at " << at;
          EXPECT_EQ(std::string(out.begin(), out.begin() + copied),
                    std::string(in.begin(), in.begin() + copied));
        }
      }
    }
  }
}

TEST(LineScan, FindLineEndAsTheCopyingScan) {
  for (const auto find : {&FindLineEnd, &FindLineEndByWords}) {
    for (std::uint32_t count = 0; count <= 40; ++count) {
      for (const char end : {'\n', '\r', '\0', 'x'}) {
        for (std::uint32_t at = 0; at < count || at == 0; ++at) {
          std::vector<unsigned char> in(count);
          for (std::uint32_t i = 0; i < count; ++i) {
            in[i] = static_cast<unsigned char>(i == at ? end : 'a' + i % 26);
          }
          std::vector<char> copy(count);
          EXPECT_EQ(find(in.data(), count),
                    CopyToLineEndByWords(in.data(), count, copy.data()))
              << "count " << count << " at " << at;
        }
      }
    }
  }
}

TEST(LineScan, FindLineEndInImageAsTheWordScan) {
  // Counts over three of its 80-byte steps, the line end at every offset,
  // and the bytes read past `count`: zero as the image's slack is, or text
  // with an LF after `gap` bytes of it (none within reach for the
  // largest): a line end found there is not the line's.
  for (std::uint32_t count = 0; count <= 3 * 80 + 1; ++count) {
    for (const std::size_t gap :
         {std::size_t{0}, std::size_t{5}, kImageScanReadPast}) {
      for (const char past : {'\0', 'x'}) {
        for (const char end : {'\n', '\r', '\0', 'x'}) {
          for (std::uint32_t at = 0; at < count || at == 0; ++at) {
            std::vector<unsigned char> in(count + kImageScanReadPast,
                                          static_cast<unsigned char>(past));
            if (past == 'x' && gap < kImageScanReadPast) {
              in[count + gap] = '\n';
            }
            for (std::uint32_t i = 0; i < count; ++i) {
              in[i] = static_cast<unsigned char>(i == at ? end : 'a' + i % 26);
            }
            ASSERT_EQ(FindLineEndInImage(in.data(), count),
                      FindLineEndByWords(in.data(), count))
                << "count " << count << " at " << at << " past "
                << static_cast<int>(past) << " gap " << gap;
          }
        }
      }
    }
  }
}

// Lines of every length from 0 to 40 with each kind of line end, so that
// ends fall on every offset of a word and right at its boundaries.
std::string LinesOfEveryLength() {
  std::string text;
  const std::string ends[] = {"\n", "\r", "\r\n", std::string(1, '\0')};
  for (std::size_t length = 0; length <= 40; ++length) {
    for (const std::string& end : ends) {
      text += std::string(length, static_cast<char>('a' + length % 26));
      text += end;
    }
  }
  return text + "no line end at the end";
}

// Capacities that cut those lines at word boundaries, and the line loop's.
constexpr std::uint32_t kCapacities[] = {2u,  3u,  4u,  5u,  8u,  9u,
                                         15u, 16u, 17u, 24u, 33u, 4096u};

TEST(LineScan, NextLineInImageIsTheLineReadLineReads) {
  // The line left in the image is the one ReadLine then stores, and what
  // ReadLine moves past is what the image line takes, also where a CR LF
  // is split by the capacity; `last` where that reaches the end.
  const std::string text = LinesOfEveryLength() + "\r\n" +
                           std::string(15, 'x') + "\r\n" +
                           std::string(16, 'y') + "\r";
  test::ScratchDir dir;
  const std::string path = dir.Write("lines.txt", text);
  for (const std::uint32_t capacity : kCapacities) {
    FileObject file;
    ASSERT_EQ(file.Open(path.c_str(), OpenInMemory | OpenText | ShareRead), 1);
    std::vector<char> buffer(capacity);
    while (!file.IsAtEnd()) {
      const std::uint32_t before = file.GetPosition();
      const ImageLine line = file.NextLineInImage(capacity);
      ASSERT_NE(line.data, nullptr);
      const std::uint32_t count = file.ReadLine(buffer.data(), capacity);
      const std::string where = "capacity " + std::to_string(capacity) +
                                " at " + std::to_string(before);
      ASSERT_EQ(line.length + 1, count) << where;
      EXPECT_EQ(Show(std::string(reinterpret_cast<const char*>(line.data),
                                 line.length)),
                Show(buffer.data()))
          << where;
      ASSERT_EQ(before + line.taken, file.GetPosition()) << where;
      EXPECT_EQ(line.last, file.IsAtEnd() == 1) << where;
    }
  }
}

TEST(LineScan, NextLineInImageTakesNothingWithoutRoom) {
  // ReadLine stores nothing and moves nowhere with a capacity of 0; the
  // image line is empty and takes nothing, rather than the whole line.
  test::ScratchDir dir;
  const std::string path = dir.Write("line.txt", "abc\ndef\n");
  FileObject file;
  ASSERT_EQ(file.Open(path.c_str(), OpenInMemory | OpenText | ShareRead), 1);
  const ImageLine line = file.NextLineInImage(0);
  ASSERT_NE(line.data, nullptr);
  EXPECT_EQ(line.length, 0u);
  EXPECT_EQ(line.taken, 0u);
  EXPECT_FALSE(line.last);
  char buffer[1] = {'x'};
  EXPECT_EQ(file.ReadLine(buffer, 0), 0u);
  EXPECT_EQ(file.GetPosition(), 0u);
}

TEST(BlockScan, ReadLineMatchesAtEveryOffsetAndCapacity) {
  // The lines of every length, read with capacities that cut them too.
  const std::string text = LinesOfEveryLength();
  test::ScratchDir dir;
  const std::string path = dir.Write("lines.txt", text);
  for (const std::uint32_t capacity : kCapacities) {
    EXPECT_EQ(ReadAll(path, capacity), ReferenceReadAll(text, capacity))
        << "capacity " << capacity;
  }
}

}  // namespace
}  // namespace kovrel
