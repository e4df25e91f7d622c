// The header lines, those the fused kernels decline (encoded words, Subject
// lines and their folds): ConvertFile reads them in place in the image,
// decodes their words with a base64 run form and converts the result with
// the active kernel where it takes it. Held to ConvertFileByLines, the line
// loop alone, for every kernel and every base64 form this machine has.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/convert_file.h"
#include "byte_diff.h"
#include "code_page_scope.h"
#include "encoded_text.h"
#include "fileio/line_scan.h"
#include "kernel_test.h"
#include "reference/random_lines.h"
#include "same_as_line_loop.h"
#include "test_files.h"

namespace kovrel {
namespace {

using test::Base64;
using test::Jis;
using test::kLongText;
using test::kOpener;
using test::Word;

// Plain lines the kernels take, more than a block of them, after a case:
// the line loop's state reaches them.
const std::string kTail = test::Repeat("after the header lines\n", 8);

using test::Convert;
using test::Converted;

class HeaderLinesTest : public testing::Test {
 protected:
  // Converts `bytes` with the line loop alone, then with ConvertFile under
  // every kernel and base64 form, and expects the same bytes and state.
  void ExpectSameAsLineLoop(const std::string& name, const std::string& bytes) {
    test::ExpectSameAsLineLoop(name, bytes);
  }

  // Each case of `lines` as a file of its own: alone, and before kTail.
  void ExpectEachSameAsLineLoop(const std::string& name,
                                const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string which = name + " #" + std::to_string(i);
      ExpectSameAsLineLoop(which, lines[i]);
      ExpectSameAsLineLoop(which + " before a tail", lines[i] + kTail);
    }
  }

 private:
  test::CodePageScope codePage_{932};
};

TEST_F(HeaderLinesTest, WordCutAtEveryLength) {
  // The line ends inside the word's text after every number of characters:
  // in a Subject, in its fold, and in another header, with the two-byte
  // set left open or not.
  std::vector<std::string> files;
  for (std::size_t length = 0; length <= kLongText.size(); ++length) {
    const std::string cut = kOpener + kLongText.substr(0, length);
    files.push_back("Subject: " + cut + "\n" + " " + cut + "\n" +
                    "From: " + cut + "\nplain\n" + "To: x " + cut);
  }
  ExpectEachSameAsLineLoop("word cut", files);
}

TEST_F(HeaderLinesTest, EqualsAndQuestionMarkAtEveryPlaceInAGroup) {
  // "=" and "?" (and the closer "?=") put in place of each character of a
  // word's text, so that every vector step meets it at every offset of a
  // group and of a block, then more text: the groups after it go on.
  std::vector<std::string> files;
  for (const std::string mark : {"=", "?", "?=", "=="}) {
    for (std::size_t at = 0; at + mark.size() <= 72; ++at) {
      std::string text = kLongText;
      text.replace(at, mark.size(), mark);
      files.push_back("Subject: " + kOpener + text + "?= tail\n" + "\t" +
                      kOpener + text + "?=\nFrom: " + kOpener + text + "\n");
    }
  }
  ExpectEachSameAsLineLoop("marked group", files);
}

TEST_F(HeaderLinesTest, CloserRightAfterTheOpener) {
  ExpectEachSameAsLineLoop(
      "empty word",
      {"Subject: " + kOpener + "?=\n",
       "Subject: " + kOpener + "?=" + kOpener + "?=x\n " + kOpener + "?=\n",
       "From: " + kOpener + "?=" + Word(Jis(3)) + "\n",
       "Subject: " + kOpener + "?=?=\n", "To: " + kOpener + "?\n",
       "Subject: " + kOpener + "=?=\n"});
}

TEST_F(HeaderLinesTest, BytesOutsideTheAlphabet) {
  // Every byte but the line ends inside a word's text, at each offset of a
  // 16-byte block; each counts 0.
  std::vector<std::string> files;
  for (unsigned byte = 1; byte < 256; ++byte) {
    if (byte == '\n' || byte == '\r') {
      continue;
    }
    std::string text = kLongText;
    text[byte % 64] = static_cast<char>(byte);
    text[64 + byte % 17] = static_cast<char>(byte);
    files.push_back("Subject: " + kOpener + text + "?=\n");
  }
  // All of them in one word, twice over, in a line of their own too.
  std::string all;
  for (unsigned byte = 1; byte < 256; ++byte) {
    if (byte != '\n' && byte != '\r') {
      all += static_cast<char>(byte);
    }
  }
  std::string joined;
  for (const std::string& file : files) {
    joined += file;
  }
  ExpectSameAsLineLoop("bytes outside the alphabet", joined + kTail);
  ExpectSameAsLineLoop("all bytes in one word", "Subject: " + kOpener + all +
                                                    all + "?=\n" + kOpener +
                                                    all + "?=\n" + kTail);
}

TEST_F(HeaderLinesTest, DecodedLineEndAndDecodedZero) {
  // Decoded LF and CR become CR LF and stay, as the line loop writes them;
  // a decoded zero ends the line there. At each offset of the decoded text,
  // in a Subject being joined and outside one.
  std::vector<std::string> files;
  for (const char byte : {'\n', '\r', '\0'}) {
    for (std::size_t at = 0; at < 50; ++at) {
      std::string bytes = Jis(24);
      bytes[at] = byte;
      files.push_back("Subject: " + Word(bytes) + "\n " + Word(bytes) +
                      " x\nFrom: " + Word(bytes) + "\n");
    }
  }
  files.push_back("Subject: " + Word("a\r\nb") + "\n\t" + Word("\n") + "\n");
  files.push_back("To: " + Word(std::string("\x1b$B$\0\x1b(B", 7)) +
                  Word("\n") + "\n");
  ExpectEachSameAsLineLoop("decoded line end", files);
}

TEST_F(HeaderLinesTest, FoldInsideASubject) {
  const std::string word = Word(Jis(9));
  ExpectEachSameAsLineLoop(
      "fold",
      {"Subject: " + word + "\n " + word + "\n\t" + word + "\nTo: x\n",
       // The fold is plain, or holds the rest of a cut word.
       "Subject: " + word + "\n plain fold\n  two blanks\n\t\ttwo tabs\nx\n",
       "Subject: " + kOpener + kLongText.substr(0, 30) + "\n " +
           kLongText.substr(30, 40) + "?=\nx\n",
       // The two-byte set left open across the fold.
       "Subject: " + Word("\x1b$B$3$l") + "\n " + Word("$J$s\x1b(B") + "\nx\n",
       "Subject: \x1b$B$3\n $l\n" + std::string("\x1b(B") + "\n",
       // A fold that itself starts with the header, and an empty fold.
       "Subject: a\n Subject: " + word + "\n \n" + word + "\n",
       "Subject: " + word + "\r\n " + word + "\r\n\tz\r\nend\r\n",
       "Subject: " + word + "\r " + word + "\r\n",
       "Subject: " + word + "\n " + word});
}

TEST_F(HeaderLinesTest, HeaderLinesNearTheLengthLimits) {
  // Header lines of the kernels' longest line and of the line buffer: the
  // in-place read cuts them every 4095 bytes as ReadLine does.
  for (const std::size_t length :
       {3990u, 3999u, 4000u, 4094u, 4095u, 4096u, 8191u}) {
    std::string text;
    while (text.size() < length) {
      text += kLongText;
    }
    const std::string name = "line of " + std::to_string(length);
    ExpectSameAsLineLoop(name,
                         ("Subject: " + kOpener + text).substr(0, length) +
                             "\n " + Word(Jis(3)) + "\n" + kTail);
    ExpectSameAsLineLoop(name + " with CR LF",
                         ("From: " + kOpener + text).substr(0, length) +
                             "\r\n" + kTail);
  }
}

TEST_F(HeaderLinesTest, GeneratedHeaders) {
  // Random mail headers, the fuzzer's kind of text, with each line end.
  for (const reference::LineEnd end : reference::kLineEnds) {
    reference::RandomLines random(21);
    std::string mail;
    while (mail.size() < (1u << 16)) {
      const std::string nl(random.Terminator(end));
      std::string bytes;
      for (std::uint32_t i = random.Below(40); i > 0; --i) {
        bytes += static_cast<char>(random.Below(256));
      }
      std::string text =
          Base64(random.Below(2) == 0 ? bytes : Jis(random.Below(20)));
      if (random.Below(4) == 0 && !text.empty()) {
        text[random.Below(static_cast<std::uint32_t>(text.size()))] =
            "=?A\x80"[random.Below(4)];
      }
      const std::string word =
          kOpener + text + (random.Below(8) == 0 ? "" : "?=");
      switch (random.Below(5)) {
        case 0:
          mail += "Subject: " + word + nl;
          break;
        case 1:
          mail += (random.Below(2) == 0 ? " " : "\t") + word + nl;
          break;
        case 2:
          mail += "From: " + word + " <a@example.org>" + nl;
          break;
        case 3:
          mail += Jis(random.Below(10)) + nl;
          break;
        default:
          mail += "plain line" + nl;
          break;
      }
    }
    ExpectSameAsLineLoop(std::string("generated headers, ") +
                             reference::NameOf(end) + " line ends",
                         mail);
  }
}

TEST_F(HeaderLinesTest, OtherCodePages) {
  // Outside code page 932 no kernel converts, but the in-place read does.
  const std::string mail = "Subject: " + Word(Jis(5)) + "\n " + Word("a\nb") +
                           "\nFrom: " + Word(Jis(4)) + "\n" + kTail;
  for (const std::uint32_t codePage : {0u, 936u}) {
    const test::CodePageScope scope(codePage);
    ExpectSameAsLineLoop("code page " + std::to_string(codePage), mail);
  }
}

// Each kernel of the build converting header lines, known bytes: where
// this CPU cannot run one, the run lists it as skipped with why, and the
// cases above compare the others only.
class HeaderLinesKernelTest : public test::KernelTest {};

TEST_P(HeaderLinesKernelTest, ConvertsDecodedHeaderLines) {
  const std::string body = test::Repeat("a plain line of the body\n", 8);
  const std::string bytes =
      "Subject: =?ISO-2022-JP?B?GyRCMCEbKEI=?=\n "
      "=?ISO-2022-JP?B?GyRCMCIbKEI=?=\n"
      "From: =?ISO-2022-JP?B?GyRCOzNAbhsoQg==?= <a@b>\n" +
      body + "end";
  const std::string wanted =
      "Subject: \x88\x9f\x88\xa0\r\nFrom: \x8e\x52\x90\xec <a@b>\r\n" +
      test::Repeat("a plain line of the body\r\n", 8) + "end\r\n";
  test::ScratchDir dir;
  const Converted got = Convert(dir.Write("in.txt", bytes), ConvertFile);
  EXPECT_TRUE(test::SameBytes(got.out, wanted)) << GetParam();
}

KOVREL_KERNEL_TESTS(HeaderLinesKernelTest);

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

}  // namespace
}  // namespace kovrel
