// The built program end to end: exact bytes on standard output and the exit
// status.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "iconv_oracle.h"
#include "run_program.h"
#include "test_files.h"

namespace kovrel {
namespace {

using test::RunKovrel;
using test::RunOptions;
using test::ScratchDir;

const std::string kUsage =
    "convert JIS in text to SJIS\r\n"
    "usage: >kovrel intext\r\n"
    "print converted text to stdout\r\n";

const std::string kToKanji = "\x1b$B";
const std::string kToAscii = "\x1b(B";

// Runs kovrel on a file holding `input`, with the given extra environment.
test::RunResult ConvertBytes(const std::string& input,
                             std::vector<std::string> environment = {}) {
  ScratchDir dir;
  const std::string path = dir.Write("in.txt", input);
  RunOptions options;
  options.environment = std::move(environment);
  return RunKovrel({path}, options);
}

TEST(Usage, WrongArgumentCountOrQuestionMark) {
  ScratchDir dir;
  dir.Write("a?b", "exists\n");
  dir.Write("?", "exists\n");
  RunOptions inDir;
  inDir.workingDir = dir.path();
  const std::vector<std::vector<std::string>> commandLines = {
      {}, {"a", "b"}, {"?"}, {"/?"}, {"-?"}, {"a?b"}};
  for (const auto& arguments : commandLines) {
    const test::RunResult result = RunKovrel(arguments, inDir);
    EXPECT_EQ(result.out, kUsage) << arguments.size();
    EXPECT_EQ(result.status, 1);
  }
}

TEST(OpenError, NamesTheArgumentWithoutLineBreak) {
  ScratchDir dir;
  RunOptions inDir;
  inDir.workingDir = dir.path();
  const test::RunResult result = RunKovrel({"no such.txt"}, inDir);
  EXPECT_EQ(result.out, "file open error:no such.txt");
  EXPECT_EQ(result.status, 1);
}

TEST(OpenError, NamesTheArgumentAsReceived) {
  // Neither backslashes nor a wildcard that matches files may change it.
  ScratchDir dir;
  dir.Write("match1.txt", "x");
  RunOptions inDir;
  inDir.workingDir = dir.path();
  // kovrel has no options: --help is a name like any other.
  for (const std::string name :
       {"no\\such\\file.txt", "match*.txt", "--help"}) {
    const test::RunResult result = RunKovrel({name}, inDir);
    EXPECT_EQ(result.out, "file open error:" + name);
    EXPECT_EQ(result.status, 1);
  }
}

TEST(OpenError, DirectoryIsNotAFile) {
  ScratchDir dir;
  const std::string sub = dir.MakeDir("folder");
  const test::RunResult result = RunKovrel({sub});
  EXPECT_EQ(result.out, "file open error:" + sub);
  EXPECT_EQ(result.status, 1);
}

// 4 GiB - 1 bytes is the size query's failure value, so that size is
// refused as well.
TEST(OpenError, FileOf4GiBMinusOneOrMoreIsRefusedNotConvertedInPart) {
  ScratchDir dir;
  const std::string path = dir.Write("huge.txt", "");
  for (const long long size : {(1LL << 32) - 1, (1LL << 32) + 10}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
    const test::RunResult result = RunKovrel({path});
    EXPECT_EQ(result.out, "file open error:" + path);
    EXPECT_EQ(result.status, 1);
  }
}

// A Windows program gets its arguments in the ANSI code page: under 1252 a
// Japanese character turns into "?", which in the first two places asks
// for the usage text. Elsewhere the name is the bytes given, and opens.
TEST(Open, NameBeyondAsciiNeedsTheCodePageOnWindows) {
  ScratchDir dir;
  dir.Write("\xe6\x97\xa5\xe6\x9c\xac.txt", "x\n");  // 日本.txt
  dir.Write("ab\xe6\x97\xa5.txt", "y\n");            // ab日.txt
  RunOptions inDir;
  inDir.workingDir = dir.path();
  const test::RunResult first =
      RunKovrel({"\xe6\x97\xa5\xe6\x9c\xac.txt"}, inDir);
  const test::RunResult later = RunKovrel({"ab\xe6\x97\xa5.txt"}, inDir);
  if (test::RunsThroughLauncher() && test::RunsUnderSingleByteCodePage()) {
    EXPECT_EQ(first.out, kUsage);
    EXPECT_EQ(later.out, "file open error:ab?.txt");
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(later.status, 1);
  } else {
    EXPECT_EQ(first.out, "x\r\n");
    EXPECT_EQ(later.out, "y\r\n");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(later.status, 0);
  }
}

TEST(Open, FindsTheFileInTheParentDirectory) {
  ScratchDir dir;
  dir.Write("mail.txt", "from the parent\n");
  RunOptions inSub;
  inSub.workingDir = dir.MakeDir("sub");
  const test::RunResult result = RunKovrel({"mail.txt"}, inSub);
  EXPECT_EQ(result.out, "from the parent\r\n");
  EXPECT_EQ(result.status, 0);
}

TEST(StandardInput, IsNotReadWithoutAFileName) {
  ScratchDir dir;
  RunOptions fromMail;
  fromMail.stdinPath = dir.Write("mail.txt", "text\n");
  const test::RunResult result = RunKovrel({}, fromMail);
  EXPECT_EQ(result.out, kUsage);
  EXPECT_EQ(result.status, 1);
}

TEST(StandardInput, RedirectedFileIsReadAsDevStdin) {
  if (test::RunsThroughLauncher()) {
    GTEST_SKIP() << "a POSIX name";
  }
  ScratchDir dir;
  RunOptions fromMail;
  fromMail.stdinPath = dir.Write("mail.txt", "Subject: a\n b\ntext\n");
  const test::RunResult result = RunKovrel({"/dev/stdin"}, fromMail);
  EXPECT_EQ(result.out, "Subject: ab\r\ntext\r\n");
  EXPECT_EQ(result.status, 0);
}

struct ConversionCase {
  const char* name;
  std::string input;
  std::string output;
  bool convertsTwoByteCodes = false;  // the output needs code page 932
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, PrintsExactBytes) {
  if (GetParam().convertsTwoByteCodes && test::RunsUnderSingleByteCodePage()) {
    GTEST_SKIP() << "kovrel runs under a single-byte code page";
  }
  const test::RunResult result = ConvertBytes(GetParam().input);
  EXPECT_EQ(result.out, GetParam().output);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
}

const std::string k4095(4095, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, Conversion,
    ::testing::Values(
        ConversionCase{"EmptyFile", "", ""},
        ConversionCase{"NoFinalLineBreak", "word", "word\r\n"},
        ConversionCase{"FinalLineBreak", "word\n", "word\r\n"},
        ConversionCase{"FinalEmptyLineNotWritten", "word\n\n", "word\r\n"},
        ConversionCase{"EmptyLineInside", "word\n\nsecond",
                       "word\r\n\r\nsecond\r\n"},
        ConversionCase{"AllLineEnds", "a\r\nb\rc\nd", "a\r\nb\r\nc\r\nd\r\n"},
        ConversionCase{"FinalLoneCr", "a\rword\r", "a\r\nword\r\n"},
        ConversionCase{"CtrlZAndHighBytesPass", "\x1a\x82\xa0\n",
                       "\x1a\x82\xa0\r\n"},
        ConversionCase{"Line4095ThenEnd", k4095 + "\n", k4095 + "\r\n"},
        ConversionCase{"Line4095ThenMore", k4095 + "\nz",
                       k4095 + "\r\n\r\nz\r\n"},
        ConversionCase{"Line4096IsSplit", k4095 + "xy\n", k4095 + "\r\nxy\r\n"},
        ConversionCase{"LongLineSplitEvery4095", k4095 + k4095 + "ab",
                       k4095 + "\r\n" + k4095 + "\r\nab\r\n"},
        ConversionCase{"SubjectJoinsBlankAndTabLines",
                       "Subject: a\n  b\n\tc\nFrom: d\n",
                       "Subject: a bc\r\nFrom: d\r\n"},
        ConversionCase{"SubjectBeforeEmptyLine", "Subject: a\n\nbody\n",
                       "Subject: a\r\n\r\nbody\r\n"},
        ConversionCase{"TwoSubjectsJoined", "Subject: a\nSubject: b\nX\n",
                       "Subject: aSubject: b\r\nX\r\n"},
        ConversionCase{"FileEndsInSubject", "Subject: a\n b", "Subject: ab"},
        ConversionCase{"LowerCaseSubjectIsNoHeader", "subject: a\n b\n",
                       "subject: a\r\n b\r\n"},
        ConversionCase{"SubjectNeedsTheBlank", "Subject:a\n b\n",
                       "Subject:a\r\n b\r\n"},
        ConversionCase{"FoldedEncodedSubject",
                       "Subject: =?ISO-2022-JP?B?GyRCMCEbKEI=?=\n"
                       " =?iso-2022-jp?b?GyRCMCIbKEI=?=\nTo: x\n",
                       "Subject: \x88\x9f\x88\xa0\r\nTo: x\r\n", true},
        ConversionCase{"KanjiModeCarriesOver",
                       kToKanji + "0!\n0!" + kToAscii + "a\n",
                       "\x88\x9f\r\n\x88\x9f"
                       "a\r\n",
                       true},
        ConversionCase{"DecodedLineFeedBecomesCrLf", "=?ISO-2022-JP?B?YQpi?=\n",
                       "a\r\nb\r\n"},
        // Words on one line keep the blank between them; only the first
        // blank of a fold goes, also the one after a mailing-list tag.
        ConversionCase{"BlankBetweenTwoWordsStays",
                       "Subject: =?ISO-2022-JP?B?GyRCOzNAbhsoQg==?= "
                       "=?ISO-2022-JP?B?GyRCQkBPOhsoQg==?=\nX\n",
                       "Subject: \x8e\x52\x90\xec \x91\xbe\x98\x59\r\nX\r\n",
                       true},
        ConversionCase{
            "ListTagLosesTheBlankOfItsFold",
            "Subject: [ml:0123]\n =?ISO-2022-JP?B?GyRCMnE1RBsoQg==?=\n"
            "X\n",
            "Subject: [ml:0123]\x89\xef\x8b\x63\r\nX\r\n", true},
        // The closer is looked for only where a group starts: "Cg=?" is a
        // group (LF, 0x10, zero), and the zero ends the line.
        ConversionCase{
            "UnpaddedWordReadsItsCloserAsBase64",
            "Subject: =?iso-2022-jp?b?GyRCJUYlOSVIGyhCCg=?=\nFrom: a\n",
            "Subject: \x83\x65\x83\x58\x83\x67\r\n\x10\r\nFrom: a\r\n", true},
        // The arithmetic has no table: rows 85-88 give codes with no
        // character, rows 89-92 the IBM-extension kanji.
        ConversionCase{"RowsBeyondJisX0208AreConvertedByArithmetic",
                       kToKanji + "u!x~y!|~" + kToAscii + "\n",
                       "\xeb\x40\xec\xfc\xed\x40\xee\xfc\r\n", true},
        // UTF-8 and EUC-JP bytes, and RFC 2231's percent-encoded escapes.
        ConversionCase{"OtherEncodingsPassUnchanged",
                       "\xe6\x97\xa5\xa4\xa2\n"
                       " filename*=ISO-2022-JP''%1B%24B%24%22%1B%28B\n",
                       "\xe6\x97\xa5\xa4\xa2\r\n"
                       " filename*=ISO-2022-JP''%1B%24B%24%22%1B%28B\r\n"},
        ConversionCase{"DecodedZeroEndsTheLine",
                       "x=?ISO-2022-JP?B?QQBC?=y\n \tz\n", "xA\r\n \tz\r\n"},
        ConversionCase{"ZeroByteEndsALine", std::string("ab\0cd\n", 6),
                       "ab\r\ncd\r\n"},
        ConversionCase{"ZeroByteAndLineFeedEndTwoLines",
                       std::string("ab\0\ncd", 6), "ab\r\n\r\ncd\r\n"},
        // Plain text too: the blank between the pieces is gone.
        ConversionCase{"SubjectPieceLosesItsFirstBlank",
                       "Subject: Re: Meeting about\n the budget\nFrom: a\n",
                       "Subject: Re: Meeting aboutthe budget\r\nFrom: a\r\n"},
        // An odd byte in the two-byte set takes the ESC of the switch back
        // as its partner; the pair after it is kanji, and so is every line
        // after, blanks dropped, until a switching escape falls where a pair
        // starts (at the start of a line, here).
        ConversionCase{"OddByteSwallowsTheSwitchBack",
                       kToKanji + "$\"\x1b(I123" + kToAscii +
                           "zyx\n"
                           "Hi there\n" +
                           kToAscii + "OK\n",
                       "\x82\xa0\x1b\x84\xc7\x89\x51\x84\xc0\xed\xf7\r\n"
                       "\x94\xe7\xe4\xe3\xe9\xe3\r\n"
                       "OK\r\n",
                       true},
        // The ESC of a JIS X 0212 escape is copied alone, leaving three
        // bytes: the character after it ends on an odd byte.
        ConversionCase{
            "JisX0212EscapeMisalignsThePairs",
            kToKanji + "0!\x1b$(D01" + kToAscii + "Hello\nWorld\n",
            "\x88\x9f\x1b\x82\xa6\x92\xae\x84\xc0\x94\xe3\xe6\xea\r\n"
            "\x9c\x8f\xe9\xea\r\n",
            true},
        // Cut after an odd byte of two-byte text, the word's added switch
        // back is swallowed: the rest of the word and the next header come
        // out as kanji.
        ConversionCase{
            "CutWordAtOddByteGarblesTheNextHeader",
            "Subject: =?ISO-2022-JP?B?GyRCMCEwGy\n hC?=\nFrom: a@b\n",
            "Subject: \x88\x9f\x84\xc8\xe4\xc1\x90\x5c\r\n"
            "\x93\xf0\xe8\x8d\xe1\x5f\r\n",
            true}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) {
      return std::string(info.param.name);
    });

TEST(CodePage, OtherDoubleByteLocaleRemovesEscapesOnly) {
  const test::RunResult result = ConvertBytes(
      "a" + kToKanji + "0!" + kToAscii + "b\n", {"LC_ALL=zh_CN.GBK"});
  EXPECT_EQ(result.out, "a0!b\r\n");
  EXPECT_EQ(result.status, 0);
}

// Without the conversion the misaligned pairs pass as they stand, but the
// swallowed switch back stays in the text.
TEST(CodePage, OtherDoubleByteLocaleKeepsASwallowedSwitchBack) {
  const test::RunResult result = ConvertBytes(
      kToKanji + "$\"\x1b(I123" + kToAscii + "zyx\nHi\n", {"LC_ALL=zh_CN.GBK"});
  EXPECT_EQ(result.out, "$\"\x1b(I123" + kToAscii + "zyx\r\nHi\r\n");
  EXPECT_EQ(result.status, 0);
}

// Only Windows has single-byte code pages under which nothing converts; its
// test run names a locale that gives one.
TEST(CodePage, SingleByteCodePageRemovesEscapesOnly) {
  const char* locale = std::getenv("KOVREL_SINGLE_BYTE_LOCALE");
  if (locale == nullptr) {
    GTEST_SKIP() << "no single-byte code page on this system";
  }
  const test::RunResult result =
      ConvertBytes("Subject: =?ISO-2022-JP?B?GyRCMCEbKEI=?=\n" + kToKanji +
                       "0!\n0!" + kToAscii + "a\x82\xa0\n",
                   {std::string("LC_ALL=") + locale});
  EXPECT_EQ(result.out, "Subject: 0!\r\n0!\r\n0!a\x82\xa0\r\n");
  EXPECT_EQ(result.status, 0);
}

TEST(CodePage, JapaneseLocaleConverts) {
  const test::RunResult result =
      ConvertBytes(kToKanji + "0!" + kToAscii + "\n", {"LC_ALL=ja_JP.SJIS"});
  EXPECT_EQ(result.out, "\x88\x9f\r\n");
}

// Output that cannot be written must not pass for a finished conversion.
void ExpectLostOutputReported(test::StdoutTarget target) {
  ScratchDir dir;
  const std::string path = dir.Write("in.txt", "some text\n");
  RunOptions options;
  options.stdoutTarget = target;
  const test::RunResult result = RunKovrel({path}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("standard output"), std::string::npos)
      << result.err;
}

TEST(OutputFailure, DiskFullIsReportedWithStatusOne) {
  ExpectLostOutputReported(test::StdoutTarget::kDevFull);
}

TEST(OutputFailure, ClosedStandardOutputIsReportedWithStatusOne) {
  if (test::RunsThroughLauncher()) {
    GTEST_SKIP() << "the launcher's own files take the closed descriptor";
  }
  ExpectLostOutputReported(test::StdoutTarget::kClosed);
}

TEST(OpenError, DevicesHaveNoSizeToLoad) {
  // kovrel.exe runs through a launcher and gets the Windows device names.
  const bool windows = std::getenv("KOVREL_LAUNCHER") != nullptr;
  const std::vector<std::string> devices =
      windows ? std::vector<std::string>{"NUL", "COM1"}
              : std::vector<std::string>{"/dev/null"};
  RunOptions quick;
  quick.timeoutSeconds = 20;  // a serial line read to its end would wait
  for (const std::string& device : devices) {
    const test::RunResult result = RunKovrel({device}, quick);
    EXPECT_EQ(result.out, "file open error:" + device);
    EXPECT_EQ(result.status, 1);
  }
}

TEST(OutputFailure, BrokenPipeIsNamedWhenSigpipeIsIgnored) {
  // Under wine the reader's end comes back as ERROR_PIPE_NOT_CONNECTED.
  ScratchDir dir;
  const std::string path = dir.Write("in.txt", "some text\n");
  RunOptions options;
  options.stdoutTarget = test::StdoutTarget::kBrokenPipe;
  options.ignoreSigpipe = true;
  const test::RunResult result = RunKovrel({path}, options);
  EXPECT_EQ(result.status, 1);
  std::string line = result.err;
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
    line.erase(line.size() - 2, 1);  // the Windows stream's line end
  }
  EXPECT_EQ(line, "kovrel: cannot write to standard output: Broken pipe\n");
}

// The sample mail as its reader sees it: the output read as code page 932,
// the subject joined, the body line by line.
const char kSampleMailShown[] =
    "From: yamakawa@example.org\r\n"
    "To: reading-circle@example.org\r\n"
    "Subject: 週末の読書会について（場所の変更）\r\n"
    "Date: Sat, 19 Dec 2026 10:00:00 +0900\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
    "Content-Transfer-Encoding: 7bit\r\n"
    "\r\n"
    "皆さん、こんにちは。\r\n"
    "\r\n"
    "今週土曜日の読書会は、駅前の図書館ではなく\r\n"
    "公民館の二階、第三会議室で開きます。\r\n"
    "時間は午後二時からで、変わりません。\r\n"
    "\r\n"
    "課題の本は「風の歌」の第一章から第三章までです。\r\n"
    "お茶とお菓子を用意しておきます。\r\n"
    "追伸：①会場の鍵は㈱髙橋商店で借ります。②第Ⅲ会議室の前に集合です。\r\n"
    "\r\n"
    "山川\r\n";

// Each test of the sample mail reads the program's output on it.
class SampleMail : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::RunsUnderSingleByteCodePage()) {
      GTEST_SKIP() << "kovrel runs under a single-byte code page";
    }
    result_ = RunKovrel({KOVREL_EXAMPLES_DIR "/sample-mail.txt"});
    ASSERT_EQ(result_.status, 0);
  }

  test::RunResult result_;
};

TEST_F(SampleMail, ReadsAsCodePage932) {
  std::string shown;
  ASSERT_TRUE(test::Iconv("CP932", "UTF-8", result_.out, shown));
  EXPECT_EQ(shown, kSampleMailShown);
}

// iconv reads both of Windows' codes for 髙 alike, so its line is checked by
// bytes as well: the NEC row 13 codes of ①, ㈱ and Ⅲ, and 髙 at its
// NEC-selected code 0xEEE0, where JIS row 92 lands.
TEST_F(SampleMail, WindowsCharactersAsNecCodes) {
  const struct {
    const char* shown;
    std::string code;
  } characters[] = {{"①", "\x87\x40"},
                    {"㈱", "\x87\x8a"},
                    {"髙", "\xee\xe0"},
                    {"Ⅲ", "\x87\x56"}};
  for (const auto& character : characters) {
    EXPECT_NE(result_.out.find(character.code), std::string::npos)
        << character.shown;
  }
}

}  // namespace
}  // namespace kovrel
