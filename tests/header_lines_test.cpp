// The header lines, those the fused kernels decline (encoded words, Subject
// lines and their folds): ConvertFile reads them in place in the image,
// decodes their words with a base64 run form and converts the result with
// ConvertJisLine, whatever the kernel. Held to ConvertFileByLines, the line
// loop alone, for every kernel and every base64 form this machine has.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/convert_file.h"
#include "byte_diff.h"
#include "code_page_scope.h"
#include "convert/jis_word.h"
#include "convert/line_decoder.h"
#include "convert/line_rules.h"
#include "encoded_text.h"
#include "kernel_test.h"
#include "reference/kernel_list.h"
#include "reference/kernel_scope.h"
#include "reference/line_passes.h"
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

TEST_F(HeaderLinesTest, DecodedLineEndInEachPlaceOfAGroup) {
  // A decoded LF or CR sends the line through Write, which gives an LF its
  // CR, and a decoded zero ends the line, so the word's decoder must tell
  // of each. Each is told by the group that holds
  // it: the padded last group of a word (one or two bytes kept) and a full
  // group, alone and inside a run of groups, at each of its places.
  struct Group {
    const char* name;
    std::size_t kept;    // bytes the group stands for
    std::size_t before;  // full groups of the word before it
    std::size_t after;   // and after it
  };
  const Group groups[] = {
      {"the padded last group of one byte", 1, 0, 0},
      {"the padded last group of two bytes", 2, 0, 0},
      {"the padded last group of one byte, after a run", 1, 5, 0},
      {"the padded last group of two bytes, after a run", 2, 5, 0},
      {"a full group", 3, 0, 0},
      {"a full group, first of a run", 3, 0, 5},
      {"a full group, inside a run", 3, 5, 5},
  };
  const struct {
    const char* name;
    char byte;
  } bytes[] = {{"LF", '\n'}, {"CR", '\r'}, {"zero", '\0'}};
  // What the line loop makes of the smallest of them, so that a report
  // lost in the decoder, which both loops share, fails here too.
  ASSERT_EQ(Word("\r"), kOpener + "DQ==?=");
  const struct {
    std::string decoded;
    std::string wanted;
  } smallest[] = {
      {"\r", "X: \r\r\nY\r\n"},
      {"\n", "X: \r\n\r\nY\r\n"},
      {std::string(1, '\0'), "X: \r\nY\r\n"},
      {std::string("a\0", 2), "X: a\r\nY\r\n"},
      {std::string("\0a", 2), "X: \r\nY\r\n"},
      {"ab\n", "X: ab\r\n\r\nY\r\n"},
      {"a\rc", "X: a\rc\r\nY\r\n"},
      {std::string("\0bc", 3), "X: \r\nY\r\n"},
  };
  test::ScratchDir dir;
  for (const auto& c : smallest) {
    const std::string file = "X: " + Word(c.decoded) + "\nY\n";
    EXPECT_TRUE(test::SameBytes(
        Convert(dir.Write("small.txt", file), ConvertFileByLines).out,
        c.wanted))
        << test::Show(c.decoded);
    ExpectSameAsLineLoop("smallest word of " + test::Show(c.decoded), file);
  }
  for (const Group& group : groups) {
    for (const auto& decoded : bytes) {
      for (std::size_t place = 0; place < group.kept; ++place) {
        std::string text(group.kept, 'a');
        text[place] = decoded.byte;
        const std::string word = Word(test::Repeat("bcd", group.before) + text +
                                      test::Repeat("efg", group.after));
        const std::string name = std::string("decoded ") + decoded.name +
                                 " at byte " + std::to_string(place) + " of " +
                                 group.name;
        // Under code page 932 a kernel may convert the decoded line; under
        // another the line decoder does, and keeps a decoded LF as it is.
        for (const std::uint32_t codePage : {932u, 0u}) {
          const test::CodePageScope scope(codePage);
          const std::string where =
              name + " under code page " + std::to_string(codePage);
          ExpectSameAsLineLoop(where, "X: " + word + "\nY\n");
          ExpectSameAsLineLoop(where + ", in a Subject and its fold",
                               "Subject: " + word + "\n " + word + "\nY\n" +
                                   kTail);
        }
      }
    }
  }
}

TEST_F(HeaderLinesTest, CrLfAroundTheCutOfAPiece) {
  // A header line of 4095 bytes or more is read in pieces of 4095, and a
  // CR LF counts whole wherever the cut falls: before it, between its CR
  // and its LF, or after it, where the LF ends an empty line.
  for (const std::size_t pieces : {1u, 2u}) {
    for (std::size_t phase = 0; phase <= 4; ++phase) {
      const std::size_t length = pieces * (kLineCapacity - 1) + phase - 2;
      const std::string line = "X =?" + std::string(length - 4, 'a');
      std::string wanted;
      for (std::size_t at = 0; at < length; at += kLineCapacity - 1) {
        wanted += line.substr(at, kLineCapacity - 1) + "\r\n";
      }
      if (length % (kLineCapacity - 1) == 0) {
        wanted += "\r\n";  // the line end, a piece of its own
      }
      const std::string name =
          "line of " + std::to_string(length) + " bytes before its CR LF";
      test::ScratchDir dir;
      const std::string path = dir.Write("in.txt", line + "\r\nY\r\n");
      EXPECT_TRUE(test::SameBytes(Convert(path, ConvertFileByLines).out,
                                  wanted + "Y\r\n"))
          << name;
      ExpectSameAsLineLoop(name, line + "\r\nY\r\n");
      ExpectSameAsLineLoop(name + ", before a tail", line + "\r\n" + kTail);
      ExpectSameAsLineLoop(name + ", in a Subject",
                           "Subject: " + line.substr(9) + "\r\n " + line +
                               "\r\n" + kTail);
    }
  }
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

// The bytes past a line that the one pass may read: closers, or the "="
// of one, where a word's text cut by the end of the line would meet them,
// and ESC, which the text outside the words may not hold: a read of them
// as the line's fails the cases.
const std::string kReadPastLine[] = {
    test::Repeat("?=", kSimpleHeaderLineReadPast / 2 + 1)
        .substr(0, kSimpleHeaderLineReadPast),
    test::Repeat("=?", kSimpleHeaderLineReadPast / 2 + 1)
        .substr(0, kSimpleHeaderLineReadPast),
    std::string(kSimpleHeaderLineReadPast, '\x1b')};

// The one-pass form of a header line, ConvertSimpleHeaderLine, on a line
// in blocks of exactly the size its contract gives (the line and the bytes
// it may read past it, and one more than the line for each buffer):
// nothing when it leaves the line to the two passes. The same with each
// of the bytes past the line, or the case fails.
std::optional<std::string> OnePass(const std::string& line) {
  std::optional<std::string> results[std::size(kReadPastLine)];
  for (std::size_t i = 0; i < std::size(kReadPastLine); ++i) {
    const std::string padded = line + kReadPastLine[i];
    const std::unique_ptr<char[]> in(new char[padded.size()]);
    std::memcpy(in.get(), padded.data(), padded.size());
    const std::unique_ptr<char[]> work(new char[line.size() + 1]);
    const std::unique_ptr<char[]> out(new char[line.size() + 1]);
    const std::size_t length =
        ConvertSimpleHeaderLine({in.get(), line.size()}, work.get(), out.get());
    if (length != kNotSimple) {
      results[i] = std::string(out.get(), length);
    }
  }
  for (const std::optional<std::string>& result : results) {
    EXPECT_EQ(result, results[0]) << test::Show(line);
  }
  return results[0];
}

// What the two passes make of `line` from the one-byte set, by the plain
// byte loops, and the set they leave in force.
std::string TwoPasses(const std::string& line, std::int32_t& mode) {
  std::string decoded = reference::ReferenceDecode(line);
  decoded.resize(std::strlen(decoded.c_str()));
  mode = kOneByteSet;
  return reference::ReferenceConvert(decoded, mode);
}

TEST(SimpleHeaderLineTest, TakesTheUsualLinesAsTheTwoPassesDo) {
  // Words of every length of pairs up to past two 16-byte blocks (each
  // padding, the vector conversion and its tail), among plain text, under
  // every base64 form.
  std::vector<std::string> lines = {
      "",
      "plain text, no word",
      "a = b, x =? y, =?ISO-2022-JP?Q?abc?=",
      "x =?iso-2022-jp?b?" + Base64(Jis(3)) + "?= lower-case opener",
      "Subject: " + Word(Jis(4)) + Word(Jis(5)) + " " + Word(Jis(6)),
      "From: " + Word(Jis(7)) + " <user@example.net>",
      "To: a word without its closer " + kOpener + Base64(Jis(6)),
      "To: a word cut after whole pairs " + kOpener +
          Base64(Jis(6)).substr(0, 13),
      "Subject: " + Word("\x1b$@" + Jis(5).substr(3)),
      "Subject: " + Word(Jis(9).substr(0, 21) + "\x1b(J"),
      "Subject: " + test::Repeat(Word(Jis(40)) + " =", 20) + "x",
  };
  for (std::size_t pairs = 0; pairs <= 40; ++pairs) {
    lines.push_back("Subject: " + Word(Jis(pairs)));
    lines.push_back(Word(Jis(pairs)) + " and text after it, past a block");
  }
  const test::CodePageScope codePage(932);
  for (const Base64RunDecoderInfo& form : reference::Base64FormsToCompare()) {
    const reference::Base64FormScope pinned(form.name);
    ASSERT_TRUE(pinned.pinned()) << form.name;
    for (const std::string& line : lines) {
      std::int32_t mode = kTwoByteSet;
      const std::string wanted = TwoPasses(line, mode);
      ASSERT_EQ(mode, kOneByteSet) << test::Show(line);
      const std::optional<std::string> got = OnePass(line);
      ASSERT_TRUE(got.has_value()) << form.name << ": " << test::Show(line);
      EXPECT_TRUE(test::SameBytes(*got, wanted))
          << form.name << ": " << test::Show(line);
    }
  }
}

TEST(SimpleHeaderLineTest, LeavesEveryOtherLineToTheTwoPasses) {
  // Each rule of the usual shape broken once, at the start of a word's
  // pairs, inside a 16-byte block of them and in their tail.
  const std::string pairs = Jis(20).substr(3, 40);
  std::vector<std::string> lines = {
      "an ESC \x1b in the text " + Word(Jis(3)),
      Word(Jis(3)) + " an ESC after the word \x1b$B",
      "\x1b(B" + Word(Jis(3)),
      "Subject: " + kOpener,
      "Subject: " + kOpener + Base64(Jis(6)).substr(0, 10),
      "Subject: " + kOpener + Base64(Jis(6)).substr(0, 11) + "?=",
      "Subject: " + Word("plain"),
      "Subject: " + Word("\x1b(B" + pairs + "\x1b(B"),
      "Subject: " + Word("\x1b$B" + pairs + "\x1b$B"),
      "Subject: " + Word("\x1b$B" + pairs),
      "Subject: " + Word("\x1b$B" + pairs + "\x1b(Bx"),
      "Subject: " + Word("x\x1b$B" + pairs + "\x1b(B"),
      "Subject: " + Word("\x1b$B" + pairs + "!\x1b(B"),
      "Subject: " + Word("\x1b$A" + pairs + "\x1b(B"),
      "Subject: " + Word("\x1b$B" + pairs + "\x1b(C"),
      "Subject: " + Word("\x1b$B\x1b(B") + Word("\x1b$B!"),
  };
  for (const std::size_t at : {0u, 1u, 9u, 30u, 37u, 39u}) {
    for (const char byte :
         {'\x20', '\x7f', '\x80', '\xff', '\x1b', '\n', '\r', '\0'}) {
      std::string bad = pairs;
      bad[at] = byte;
      lines.push_back("Subject: " + Word("\x1b$B" + bad + "\x1b(B"));
    }
  }
  // An ESC at every place of the plain text of lines of 46 to 110 bytes,
  // around the blocks that the test for it reads at once.
  const auto usualLine = [](std::size_t plain) {
    return std::string(plain, 'x') + Word(Jis(4)) + std::string(8, 'y');
  };
  for (std::size_t plain = 0; plain <= 64; ++plain) {
    const std::string line = usualLine(plain);
    for (std::size_t at = 0; at < line.size(); ++at) {
      if (line[at] != 'x' && line[at] != 'y') {
        continue;
      }
      std::string withEsc = line;
      withEsc[at] = '\x1b';
      lines.push_back(withEsc);
    }
  }
  const test::CodePageScope codePage(932);
  for (const std::string& line : lines) {
    EXPECT_FALSE(OnePass(line).has_value()) << test::Show(line);
  }
  // Those lines without the ESC are taken.
  for (std::size_t plain = 0; plain <= 64; ++plain) {
    EXPECT_TRUE(OnePass(usualLine(plain)).has_value())
        << test::Show(usualLine(plain));
  }
  // The usual line too, outside code page 932, where pairs stay as they are.
  const test::CodePageScope other(0);
  EXPECT_FALSE(OnePass("Subject: " + Word(Jis(4))).has_value());
}

// The usual word's one step (the AVX2 converter that goes with the AVX2
// base64 form), called straight on words at the edges of its shape: each
// taken or left as its row says, with either bytes past the line, and a
// word taken stores what the two byte loops make of it, in an output block
// of exactly the room its contract gives.
TEST(SimpleHeaderLineTest, UsualWordInOneStep) {
  const UsualWordConverter step = Avx2UsualWordConverter();
  bool avx2Runs = false;
  for (const Base64RunDecoderInfo& form : reference::Base64FormsToCompare()) {
    avx2Runs = avx2Runs || std::string(form.name) == "avx2";
  }
  if (step == nullptr || !avx2Runs) {
    GTEST_SKIP() << "the usual word's one step goes with the avx2 base64 "
                    "form, which this build or CPU does not run";
  }
  struct Case {
    std::string name;
    std::string text;  // after the opener: the word's text, closer and more
    bool usual;
    std::size_t consumed = 0;  // for a usual word: its text and closer
  };
  std::vector<Case> cases;
  // Every padding; fewer than four groups (a 32-byte store could reach
  // past the line's output), up to the last group the 64-byte window
  // holds with its closer, and the pairs past one register.
  for (std::size_t pairs = 0; pairs <= 21; ++pairs) {
    const std::string text = Base64(Jis(pairs));
    cases.push_back({"pairs " + std::to_string(pairs),
                     text + "?=", pairs >= 2 && pairs <= 19, text.size() + 2});
  }
  const std::string five = Base64(Jis(5));  // 24 characters, one "="
  cases.push_back(
      {"text after the closer", five + "?= and a tail", true, five.size() + 2});
  cases.push_back({"a word right after", five + "?=" + Word(Jis(3)), true,
                   five.size() + 2});
  cases.push_back({"nothing after the opener", "", false});
  cases.push_back({"cut before the closer", five, false});
  cases.push_back({"cut between ? and =", five + "?", false});
  cases.push_back(
      {"closer inside a group", five.substr(0, 18) + "?=" + five, false});
  std::string early = five;
  early[5] = '=';
  cases.push_back({"= before the last group", early + "?=", false});
  std::string third = Base64(Jis(3));  // 16 characters, no "="
  third[14] = '=';
  cases.push_back({"= third in the last group", third + "?=", false});
  cases.push_back(
      {"closer two into a group", Base64(Jis(3)) + "xy?= and a tail", false});
  // An "=" at each place before the last group's padding, in words of
  // each padding.
  for (const std::size_t n : {2u, 3u, 4u, 8u}) {
    const std::string text = Base64(Jis(n));
    for (std::size_t at = 0; at + 2 < text.size(); ++at) {
      if (text[at] == '=') {
        continue;
      }
      std::string withEquals = text;
      withEquals[at] = '=';
      cases.push_back(
          {"= at " + std::to_string(at) + " of " + std::to_string(text.size()),
           withEquals + "?=", false});
    }
  }
  const std::string pairs = Jis(19).substr(3, 38);
  const auto wordOf = [](const std::string& bytes) {
    const std::string text = Base64(bytes);
    return Case{"", text + "?=", true, text.size() + 2};
  };
  const auto named = [](Case c, const std::string& name, bool usual) {
    c.name = name;
    c.usual = usual;
    return c;
  };
  cases.push_back(
      named(wordOf("\x1b$@" + pairs + "\x1b(J"), "$@ and (J", true));
  cases.push_back(
      named(wordOf("\x1b$B" + pairs + "\x1b$B"), "back to two bytes", false));
  cases.push_back(
      named(wordOf("\x1b(B" + pairs + "\x1b(B"), "from one byte", false));
  cases.push_back(
      named(wordOf("\x1b$B" + pairs + "!\x1b(B"), "an odd byte", false));
  cases.push_back(
      named(wordOf("x" + Jis(18)), "a byte before the escape", false));
  cases.push_back(
      named(wordOf("x$B" + pairs + "\x1b(B"), "no ESC first", false));
  cases.push_back(
      named(wordOf("\x1b$B" + pairs + "x(B"), "no ESC last", false));
  // A byte outside 0x21..0x7E at the start, at each end of the first
  // register of pairs, in the second and at its last pair; and the range's
  // own ends, which are kept.
  struct Byte {
    char value;
    const char* label;
    bool usual;
  };
  for (const std::size_t at : {0u, 1u, 30u, 31u, 32u, 33u, 37u}) {
    for (const Byte byte :
         {Byte{'\x20', "byte", false}, Byte{'\x7f', "byte", false},
          Byte{'\x80', "byte", false}, Byte{'\x21', "edge", true},
          Byte{'\x7e', "edge", true}}) {
      std::string changed = pairs;
      changed[at] = byte.value;
      cases.push_back(
          named(wordOf("\x1b$B" + changed + "\x1b(B"),
                std::string(byte.label) + " " +
                    std::to_string(static_cast<unsigned char>(byte.value)) +
                    " at " + std::to_string(at),
                byte.usual));
    }
  }
  const test::CodePageScope codePage(932);
  for (const Case& c : cases) {
    for (const std::string& past : kReadPastLine) {
      const std::string padded = c.text + past;
      const std::unique_ptr<unsigned char[]> in(
          new unsigned char[padded.size()]);
      std::memcpy(in.get(), padded.data(), padded.size());
      // The output of a word at the start of its line: its opener, text
      // and closer, and one more.
      const std::size_t room = kOpener.size() + c.text.size() + 1;
      const std::unique_ptr<unsigned char[]> out(new unsigned char[room]);
      const UsualWord word =
          step(in.get(), in.get() + c.text.size(), out.get());
      ASSERT_EQ(word.in != nullptr, c.usual) << c.name;
      if (!c.usual) {
        continue;
      }
      EXPECT_EQ(word.in, in.get() + c.consumed) << c.name;
      std::int32_t mode = kOneByteSet;
      const std::string wanted =
          TwoPasses(kOpener + c.text.substr(0, c.consumed), mode);
      EXPECT_TRUE(test::SameBytes(
          std::string(reinterpret_cast<const char*>(out.get()),
                      static_cast<std::size_t>(word.out - out.get())),
          wanted))
          << c.name;
    }
  }
  // And the same words in lines, under every base64 form, with those of an
  // ESC at each place of a word's base64 (a byte outside the alphabet, not
  // text outside the words).
  std::vector<std::string> texts;
  for (const Case& c : cases) {
    texts.push_back(c.text);
  }
  for (std::size_t at = 0; at < five.size(); ++at) {
    std::string withEsc = five;
    withEsc[at] = '\x1b';
    texts.push_back(withEsc + "?=");
  }
  for (const Base64RunDecoderInfo& form : reference::Base64FormsToCompare()) {
    const reference::Base64FormScope pinned(form.name);
    for (const std::string& text : texts) {
      const std::string line = "Subject: " + kOpener + text;
      std::int32_t mode = kOneByteSet;
      const std::string wanted = TwoPasses(line, mode);
      const std::optional<std::string> got = OnePass(line);
      if (got.has_value()) {
        EXPECT_TRUE(test::SameBytes(*got, wanted))
            << form.name << ": " << test::Show(line);
      }
    }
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

}  // namespace
}  // namespace kovrel
