// ConvertFile, which hands stretches of plain lines to a fused kernel,
// against ConvertFileByLines, the line loop alone: the same output bytes
// and the same final state, for every kernel and base64 run form this
// machine can run, on files that sit on the edges of what the kernels take.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/convert_file.h"
#include "app/text_output.h"
#include "byte_diff.h"
#include "code_page_scope.h"
#include "convert/fast_lines.h"
#include "convert/line_decoder.h"
#include "fileio/file_object.h"
#include "kernel_test.h"
#include "reference/file_conversion.h"
#include "reference/generated_mail.h"
#include "reference/line_loop_model.h"
#include "reference/random_lines.h"
#include "same_as_line_loop.h"
#include "test_files.h"

namespace kovrel {
namespace {

const std::string kToKanji = "\x1b$B";
const std::string kToAscii = "\x1b(B";

std::string Kanji(const std::string& pairs) {
  return kToKanji + pairs + kToAscii;
}

using test::Convert;
using test::Converted;
using test::Repeat;

class ConvertFileTest : public testing::Test {
 protected:
  void ExpectSameAsLineLoop(const std::string& name, const std::string& bytes) {
    test::ExpectSameAsLineLoop(name, bytes);
  }

 private:
  test::CodePageScope codePage_{932};
};

struct NamedFile {
  std::string name;
  std::string bytes;
};

TEST_F(ConvertFileTest, DeclinedLinesAndWhatFollowsThem) {
  const std::string subject =
      "Subject: =?ISO-2022-JP?B?GyRCJDMkcyRLJEEkTxsoQg==?=";
  const std::vector<NamedFile> files = {
      // Line ends other than LF.
      {"lone CR", "one\rtwo\r" + Kanji("$3$l") + "\rthree\nfour\n"},
      {"CR LF", "one\r\ntwo\r\n" + Kanji("$3$l") + "\r\nthree\nfour\n"},
      {"CR at the start and end of LF lines", "\rone\ntwo\r\nthree\n\r\n\n"},
      {"NUL", std::string("ab\0cd\nef\n\0\ngh\n", 14)},
      // Encoded words and lone halves of their opener.
      {"encoded word outside a header",
       "To: =?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=\nplain\n" + Kanji("$3") + "\n"},
      {"opener halves", "a=?b\n=\n?\n=?\nx=\n?y\n?=\n=?=\nafter\n"},
      // Headers: joined lines are the line loop's.
      {"folded subject then plain lines",
       subject +
           "\n =?ISO-2022-JP?B?GyRCN29MPiROQjMkLRsoQg==?=\n\tthird\n"
           "From: a\nplain\n" +
           Kanji("$3$l") + "\nlast\n"},
      {"subject then empty line", "Subject: hi\n\nbody\nmore\n"},
      {"two subjects in a row", "Subject: a\nSubject: b\n c\nx\n"},
      {"file ends in a subject", "x\nSubject: a\n b"},
      {"subject with CR LF", "Subject: a\r\n b\r\nc\nd\n"},
      {"subject look-alikes", "subject: a\n b\nSubject:x\n c\nSubject \n d\n"},
      {"subject after a split line",
       std::string(4095, 'a') + "Subject: x\n y\nz\n"},
      // A two-byte run opened on a declined line goes on in taken ones.
      {"kanji run from a CR LF line",
       kToKanji + "$3$l\r\n$J$s\n$G$9\n" + kToAscii + "abc\nabc\n"},
      {"kanji run from a subject",
       "Subject: " + kToKanji + "$3\nplain$3\n$l\n" + kToAscii + "\nx\n"},
      {"kanji run across empty lines",
       kToKanji + "\n\n$3\n\n" + kToAscii + "\n\n"},
      {"kanji run into the last line", kToKanji + "\n$3$l\n$J"},
      // Two-byte runs the kernels leave alone.
      {"odd run before an escape", kToKanji + "$3$" + kToAscii + "abc\n$3\n"},
      {"odd run at the line end", kToKanji + "$3$\n$3\n" + kToAscii + "\n"},
      {"escape in second place", kToKanji + "$\x1b(B\nab\n"},
      {"pair bytes out of range",
       kToKanji + "$ $3\n\x7f!$3\n!\x80$3\n\xa1\xa1\n$3" + kToAscii + "\n"},
      // Escapes: the four that switch are taken, all else declined.
      {"all four switching escapes",
       "\x1b$@$3\x1b(Jabc\x1b$B$l\x1b(B\nx\x1b(B\x1b(J\x1b$B\x1b$@\n"},
      {"unknown and cut-off escapes",
       "\x1b(Iabc\nok\n\x1b$A\nok\n\x1b\nok\n\x1b$\nok\nab\x1b(\nok\n" +
           kToKanji + "\x1b\nok\n" + kToAscii + "\n"},
      // After refusals in a row the kernel sits out lines: those go through
      // the line loop, state and all.
      {"CR LF lines then a kanji run in LF lines",
       Repeat("x\r\n", 9) + kToKanji + Repeat("$3\n", 60) + kToAscii +
           Repeat("y\n", 60)},
      {"subject while the kernel sits out",
       Repeat("=?\n", 5) + "Subject: a\n b\n" + Repeat("z\n", 40) +
           Repeat("=?\n", 4) + "w\n"},
      {"bytes a one-byte run copies", "\x80\xff\x7f\x01\t\x1a\x1b(B\xa4\xa2\n"},
      // Where the file ends.
      {"empty file", ""},
      {"only LF", "\n"},
      {"two LF", "\n\n"},
      {"word then empty last line", "word\n\n"},
      {"word then two empty lines", "word\n\n\n"},
      {"no final LF", "abc\ndef"},
      {"one line without LF", "abc"},
      {"kanji without LF", kToKanji + "$3$l"},
  };
  for (const NamedFile& file : files) {
    ExpectSameAsLineLoop(file.name, file.bytes);
  }
}

TEST_F(ConvertFileTest, LinesNearTheLengthLimits) {
  for (const std::size_t length :
       {3998u, 3999u, 4000u, 4001u, 4094u, 4095u, 4096u, 4097u, 8190u, 8191u}) {
    const std::string n = " of " + std::to_string(length) + " bytes";
    const std::string plain(length, 'a');
    std::string pairs;
    while (pairs.size() < length) {
      pairs += "$3";
    }
    pairs.resize(length);
    const std::vector<NamedFile> files = {
        {"plain line" + n, "x\n" + plain + "\nafter\nmore\n"},
        {"plain last line" + n, "x\n" + plain + "\n"},
        {"plain line without LF" + n, "x\n" + plain},
        {"two-byte line" + n,
         kToKanji + "\n" + pairs + "\n$3\n" + kToAscii + "\n"},
        {"two-byte line with escapes" + n, "x\n" + Kanji(pairs) + "\nafter\n"},
    };
    for (const NamedFile& file : files) {
      ExpectSameAsLineLoop(file.name, file.bytes);
    }
  }
}

TEST_F(ConvertFileTest, OutputBufferFillsAroundALineEnd) {
  // A line of 62 bytes gives 64 output bytes: lines of it fill the output
  // buffer exactly at a line end. The first line moves that point.
  constexpr std::size_t kLines = 2 * TextOutput::kCapacity / 64 + 10;
  for (const std::size_t first :
       {0u, 1u, 2u, 59u, 60u, 61u, 62u, 63u, 64u, 65u, 126u, 127u}) {
    std::string bytes = std::string(first, 'f') + "\n";
    for (std::size_t i = 0; i < kLines; ++i) {
      bytes += std::string(61, static_cast<char>('a' + i % 26)) + "\n";
    }
    ExpectSameAsLineLoop("first line of " + std::to_string(first), bytes);
  }
  // Two-byte lines lose their escapes on the way.
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < 3 * TextOutput::kCapacity; ++i) {
    bytes += Kanji(std::string(54 + i % 9 * 2, '$')) + "\n";
  }
  ExpectSameAsLineLoop("two-byte lines", bytes);
}

using reference::GeneratedMail;

TEST_F(ConvertFileTest, GeneratedMailbox) {
  // Large enough that the image spans a huge page (where they are 2 MiB)
  // and the output buffer is flushed many times.
  ExpectSameAsLineLoop("generated mailbox", GeneratedMail(3u << 20, 10));
}

TEST_F(ConvertFileTest, GeneratedMailboxesWithEachLineEnd) {
  for (const reference::LineEnd end :
       {reference::LineEnd::kCrLf, reference::LineEnd::kCr,
        reference::LineEnd::kNul, reference::LineEnd::kAny}) {
    ExpectSameAsLineLoop(std::string("generated mailbox, ") +
                             reference::NameOf(end) + " line ends",
                         GeneratedMail(1u << 18, 12, end));
  }
}

// The model the fused pass is held to (ReferenceLineLoop), over whole
// files, against the line loop itself: the same bytes and set, and a fault
// exactly where the file ends in a header still being joined.
TEST_F(ConvertFileTest, LineLoopModelWritesWhatTheLineLoopWrites) {
  using namespace std::string_literals;
  std::vector<NamedFile> files = {
      {"line cut at 4095 bytes", std::string(5000, 'a') + "\nb\n"},
      {"line of 4095 bytes", std::string(4095, 'a') + "\nb"},
      {"every line end", "a\rb\n\rc\r\n\0d\0\0\r\r\n"s},
      {"empty last line after CR LF", "a\r\n\r\n"},
      {"folded subject", "Subject: a\n b\n\tc\r\nd\n"},
      {"file ends in a subject", "x\nSubject: a\n b"},
      {"kanji across CR and NUL lines",
       kToKanji + "$3\r$l\0$J"s + kToAscii + "\n"},
  };
  for (const reference::LineEnd end : reference::kLineEnds) {
    files.push_back({std::string("generated mailbox, ") +
                         reference::NameOf(end) + " line ends",
                     GeneratedMail(1u << 16, 13, end)});
  }
  for (const NamedFile& file : files) {
    test::ScratchDir dir;
    const Converted wanted =
        Convert(dir.Write("in.txt", file.bytes), ConvertFileByLines);
    const reference::LineLoopResult model =
        reference::ReferenceLineLoop(file.bytes, file.bytes.size(), kOneByteSet,
                                     reference::TextEnd::kEndOfFile);
    EXPECT_TRUE(test::SameBytes(model.output, wanted.out)) << file.name;
    EXPECT_EQ(model.kanjiMode, wanted.state.kanjiMode) << file.name;
    EXPECT_EQ(model.fault.empty(), !wanted.state.subjectMode)
        << file.name << ": " << model.fault;
  }
}

TEST_F(ConvertFileTest, LineLoopAloneUnderOtherCodePages) {
  // Outside code page 932 pairs pass unchanged, which the kernels do not do.
  const std::string bytes = GeneratedMail(1u << 18, 11);
  for (const std::uint32_t codePage : {0u, 936u}) {
    const test::CodePageScope scope(codePage);
    ExpectSameAsLineLoop("code page " + std::to_string(codePage), bytes);
  }
}

// One test per kernel of the build: a folded Subject, header and body
// lines with every line end and a two-byte run across them, through
// ConvertFile with the kernel pinned, to the exact bytes. Where this
// machine cannot run a kernel the test skips and says why, and so the
// run's list of skips names each kernel that the comparisons above left out.
class ConvertFileKernelTest : public test::KernelTest {};

TEST_P(ConvertFileKernelTest, WritesTheKnownBytes) {
  using namespace std::string_literals;
  const std::string body = Repeat("a plain line of the body\n", 8);
  const std::string bytes =
      "Subject: =?ISO-2022-JP?B?GyRCMCEbKEI=?=\n "
      "=?ISO-2022-JP?B?GyRCMCIbKEI=?=\n" +
      body + kToKanji + "$\"\r\n0!\r" + "t&\0"s + "$3$l\n" + kToAscii + "ok\n" +
      body + "last";
  const std::string shownBody = Repeat("a plain line of the body\r\n", 8);
  const std::string wanted = "Subject: \x88\x9F\x88\xA0\r\n" + shownBody +
                             "\x82\xA0\r\n\x88\x9F\r\n\xEA\xA4\r\n"
                             "\x82\xB1\x82\xEA\r\nok\r\n" +
                             shownBody + "last\r\n";
  test::ScratchDir dir;
  const Converted got = Convert(dir.Write("in.txt", bytes), ConvertFile);
  EXPECT_TRUE(test::SameBytes(got.out, wanted)) << GetParam();
  EXPECT_EQ(got.state.kanjiMode, kOneByteSet) << GetParam();
  EXPECT_EQ(got.state.position, bytes.size()) << GetParam();
}

KOVREL_KERNEL_TESTS(ConvertFileKernelTest);

}  // namespace
}  // namespace kovrel
