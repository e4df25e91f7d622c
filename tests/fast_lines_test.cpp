// The fused pass: which lines it takes, and that every kernel this CPU can
// run gives exactly what the plain kernel gives, which in turn is what the
// line loop writes for the lines it takes (ReferenceLineLoop). Inputs are
// heap blocks of exactly the size plus the read slack, outputs of exactly
// the capacity, so that a checked build reports any read or store beyond
// them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "byte_diff.h"
#include "code_page_scope.h"
#include "convert/fast_lines.h"
#include "convert/line_decoder.h"
#include "kernel_agreement.h"
#include "kernel_test.h"
#include "reference/kernel_list.h"
#include "reference/kernel_run.h"
#include "reference/kernel_scope.h"
#include "reference/line_loop_model.h"
#include "reference/random_lines.h"
#include "reference/reader_model.h"
#include "simd/simd.h"
#include "test_files.h"

namespace kovrel {
namespace {

using test::Describe;
using test::kAmple;
using test::kTail;
using test::LengthOfLines;
using test::Quote;
using test::RunKernel;
using test::Same;
using Outcome = test::KernelOutcome;

class FastLinesTest : public ::testing::Test {
 protected:
  // Plain against the line functions, then every kernel, pinned in turn,
  // against plain; returns plain's outcome.
  static Outcome ExpectAllAgree(const std::string& name,
                                const std::string& input, std::size_t capacity,
                                std::int32_t kanjiMode) {
    return test::ExpectEveryKernelAgrees(name, input, capacity, kanjiMode);
  }

 private:
  test::CodePageScope codePage_{932};
};

// --- Which lines are taken ---------------------------------------------------

struct TakeCase {
  const char* name;
  std::string input;
  std::size_t taken;  // whole lines taken from the start
  std::int32_t mode = kOneByteSet;
  std::size_t capacity = kAmple;
};

const std::string kEsc = "\x1b";
const std::string kToTwo = "\x1b$B";
const std::string kToOne = "\x1b(B";

std::vector<TakeCase> TakeCases() {
  const std::string longest(kFastLinesMaxLine - 1, 'a');
  return {
      // Line ends.
      {"PlainLines", "abc\ndef\n", 2},
      {"EmptyLines", "\n\nx\n", 3},
      {"FinalEmptyLineIsTaken", "abc\n\n", 2},
      {"OnlyAnEmptyLine", "\n", 1},
      {"EmptyLineBeforeMore", "\nx", 1},
      {"LastLineWithoutLf", "abc\ndef", 1},
      {"NothingAtAll", "", 0},
      {"LoneCr", "ok\nab\rc\nx\n", 4},
      {"CrLf", "ab\r\nx\n", 2},
      {"CrLfLines", "ab\r\n\r\ncd\r\n", 3},
      {"CrAtLineStart", "\rab\n", 2},
      {"CrCrLf", "a\r\r\nb\n", 3},
      {"LfCr", "a\n\rb\n", 3},
      {"CrAtEndOfInput", "ab\r", 0},
      {"CrLfAtEndOfInput", "ab\r\n", 1},
      {"CrCrAtEndOfInput", "ab\r\r", 1},
      {"Nul", std::string("a\0b\nx\n", 6), 3},
      {"NulBeforeLf", std::string("ab\0\n", 4), 2},
      {"NulAtEndOfInput", std::string("ab\0", 3), 1},
      // Encoded-word openers.
      {"EqualsQuestion", "a=?b\n", 0},
      {"EqualsQuestionAtStart", "=?ISO-2022-JP?B?GyRC?=\n", 0},
      {"EqualsAlone", "a=b\n=\n", 2},
      {"QuestionEquals", "a?=b\n", 1},
      {"EqualsThenLfThenQuestion", "a=\n?b\n", 2},
      {"EqualsEscapeQuestion", "a=\x1b(B?\n", 1},
      // Subject headers.
      {"Subject", "Subject: x\n", 0},
      {"SubjectAlone", "Subject: \n", 0},
      {"SubjectAfterLines", "a\nb\nSubject: x\n", 2},
      {"SubjectWithoutBlank", "Subject:x\n", 1},
      {"SubjectShort", "Subject:\n", 1},
      {"SubjectLowerCase", "subject: x\n", 1},
      {"SubjectIndented", " Subject: x\n", 1},
      {"SubjectWithTab", "Subject:\tx\n", 1},
      // The escapes, in the one-byte set.
      {"ToTwoByteB", kToTwo + "$\"" + kToOne + "\n", 1},
      {"ToTwoByteAt", "\x1b$@$\"" + kToOne + "\n", 1},
      {"ToOneByteJ", "a\x1b(Jb\n", 1},
      {"ToOneByteB", "a\x1b(Bb\n", 1},
      {"OtherOneByteEscape", "a\x1b(Ib\n", 0},
      {"OtherTwoByteEscape", "\x1b$A$\"\n", 0},
      {"ThreeByteEscape", "\x1b$(D$\"\n", 0},
      {"LoneEsc", "ab\x1b\n", 0},
      {"EscDollarAtEnd", "ab\x1b$\n", 0},
      {"EscParenAtEnd", "ab\x1b(\n", 0},
      {"EscEsc", "\x1b\x1b$B$\"\n", 0},
      {"EscAfterTakenLine", "ok\n\x1bx\n", 1},
      {"EscapeEndsLine", "a" + kToTwo + "\n", 1},
      // The two-byte set.
      {"TwoByteToTwoByte", kToTwo + "$\"" + "\x1b$@%`" + kToOne + "\n", 1},
      {"OddRunBeforeEscape", kToTwo + "$\"%" + kToOne + "\n", 0},
      {"OddRunAtLineEnd", kToTwo + "$\"%\n", 0},
      {"SingleByteRun", kToTwo + "$" + kToOne + "\n", 0},
      {"EscInSecondPlace", kToTwo + "$\x1b(B\n", 0},
      {"EvenRunAtLineEnd", kToTwo + "$\"\nab\n", 2},
      {"ModeCarriedIn", "$\"%`\n", 1, kTwoByteSet},
      {"ModeCarriedInOdd", "$\"%\n", 0, kTwoByteSet},
      {"ModeCarriedInEmptyLine", "\n$\"\n", 2, kTwoByteSet},
      {"ModeCarriedOut", kToTwo + "$\"\n$\"\n", 2},
      {"ModeSwitchedBackOnNextLine", kToTwo + "\n" + kToOne + "x\n", 2},
      {"OtherModeValueIsOneByte", "a b\n", 1, 2},
      {"PairWithSpace", kToTwo + " !" + kToOne + "\n", 0},
      {"PairWithDelete", kToTwo + "!\x7f" + kToOne + "\n", 0},
      {"PairWith80", kToTwo + "\x80!" + kToOne + "\n", 0},
      {"PairWithFF", kToTwo + "!\xff" + kToOne + "\n", 0},
      {"PairWithTab", kToTwo + "!\t" + kToOne + "\n", 0},
      {"PairsAtTheRangeEnds", kToTwo + "!~~!!!~~" + kToOne + "\n", 1},
      // First bytes 5E, 5F, 60: the lead's step from 9F to E0.
      {"PairsAtTheLeadStep", kToTwo + "^!_!`!^~_~`~" + kToOne + "\n", 1},
      // Second bytes 5F, 60 after an odd first byte: the trail's step over
      // 7F; 7E after an odd and an even one.
      {"PairsAtTheTrailStep", kToTwo + "!_!`!~\"_\"`\"~" + kToOne + "\n", 1},
      {"HighBytesInOneByteSet", "\x80\xff\x7f\x01\n", 1},
      // Lengths and room.
      {"LongestLine", longest + "\n", 1},
      {"LineTooLong", longest + "a\n", 0},
      {"LongestLineCrLf", longest + "\r\n", 1},
      {"LineTooLongCrLf", longest + "a\r\n", 0},
      {"LongestLineLoneCr", longest + "\rb\n", 2},
      {"LongestLineTwoByte",
       kToTwo + std::string(kFastLinesMaxLine - 4, '0') + "\n", 1},
      {"LongLineBeforeLf", longest + "a", 0},
      {"RoomJustEnough", "abc\n", 1, kOneByteSet, 3 + 2 + kFastLinesWriteSlack},
      {"RoomOneShort", "abc\n", 0, kOneByteSet, 3 + 1 + kFastLinesWriteSlack},
      {"RoomForOneOfTwo", "abc\nde\n", 1, kOneByteSet,
       5 + 2 + 2 + kFastLinesWriteSlack - 1},
      {"RoomForBoth", "abc\nde\n", 2, kOneByteSet,
       5 + 2 + 2 + kFastLinesWriteSlack},
      {"RoomCountsEscapes", kToTwo + "$\"\n", 1, kOneByteSet,
       5 + 2 + kFastLinesWriteSlack},
      {"RoomCountsEscapesOneShort", kToTwo + "$\"\n", 0, kOneByteSet,
       5 + 1 + kFastLinesWriteSlack},
      {"NoRoomAtAll", "a\n", 0, kOneByteSet, 0},
  };
}

// Each case alone, then with more lines after it. The AVX-512 kernel walks
// 64-byte blocks across lines but leaves the lines that end in the last 64
// bytes of its input to the line-by-line loop: the tail puts the case's
// lines where the walk converts them, so that a fault of the walk fails
// the case by its name. The case's lines are taken as alone.
TEST_F(FastLinesTest, TakesExactlyTheSimpleLines) {
  for (const TakeCase& c : TakeCases()) {
    const Outcome plain = ExpectAllAgree(c.name, c.input, c.capacity, c.mode);
    EXPECT_EQ(plain.consumed, LengthOfLines(c.input, c.taken))
        << c.name << ": input " << Quote(c.input) << "\n  " << Describe(plain);
    const std::string tailed = std::string(c.name) + " with a tail";
    const Outcome more =
        ExpectAllAgree(tailed, c.input + kTail, c.capacity, c.mode);
    EXPECT_GE(more.consumed, plain.consumed) << tailed;
    EXPECT_EQ(Quote(more.output.substr(0, plain.output.size())),
              Quote(plain.output))
        << tailed;
  }
}

// Exact bytes of a few lines, so that the reference itself is pinned down:
// JIS 2422 is Shift_JIS 82A0, 2540 is 835F, 3021 is 889F, 7A7A is EDF8, and
// the escapes go. The fourth line holds the pairs on either side of each
// step of the arithmetic: first bytes 5E, 5F and 60, where the lead jumps
// from 9F to E0; second bytes 5F, 60 and 7E after an odd first byte, where
// the trail skips 7F, and 7E after an even one; and 7426, the last pair of
// the two-byte set. Alone and with a tail, for the walk of 64-byte blocks.
TEST_F(FastLinesTest, WritesShiftJisWithCrLf) {
  const std::string input = "abc\n" + kToTwo + "$\"%@" + kToOne + " x\n" +
                            kToTwo + "0!\nzz\n^!_!`!!_!`!~\"~t&\n" + kToOne +
                            "q\n";
  const std::string output =
      "abc\r\n\x82\xA0\x83\x5F x\r\n\x88\x9F\r\n\xED\xF8\r\n"
      "\x9F\x9F\xE0\x40\xE0\x9F\x81\x7E\x81\x80\x81\x9E\x81\xFC\xEA\xA4\r\n"
      "q\r\n";
  for (const bool tail : {false, true}) {
    const std::string name = tail ? "Known with a tail" : "Known";
    const std::string text = tail ? input + kTail : input;
    const Outcome plain = ExpectAllAgree(name, text, kAmple, kOneByteSet);
    EXPECT_EQ(Quote(plain.output),
              Quote(tail ? output + test::Repeat("nextline\r\n", 8) : output))
        << name;
    EXPECT_EQ(plain.consumed, text.size()) << name;
    EXPECT_EQ(plain.kanjiMode, kOneByteSet) << name;
  }
}

// Every pair, so that the arithmetic of each kernel meets every first byte
// with every second byte at every lane of a block; with a tail, so that
// the walk of 64-byte blocks converts the line too.
TEST_F(FastLinesTest, ConvertsEveryPair) {
  for (int first = 0x21; first <= 0x7E; ++first) {
    std::string line = kToTwo;
    for (int second = 0x21; second <= 0x7E; ++second) {
      line += {static_cast<char>(first), static_cast<char>(second)};
    }
    for (int second = 0x21; second <= 0x7E; ++second) {
      line += {static_cast<char>(second), static_cast<char>(first)};
    }
    char name[40];
    std::snprintf(name, sizeof name, "EveryPair with %02X", first);
    // 3D 3F is a pair too, but looks like an encoded word's opener.
    const bool opener = line.find("=?") != std::string::npos;
    const Outcome alone =
        ExpectAllAgree(name, line + "\n", kAmple, kOneByteSet);
    EXPECT_EQ(alone.consumed, opener ? 0 : line.size() + 1) << name;
    const std::string input = line + "\n" + kTail;
    const Outcome tailed = ExpectAllAgree(std::string(name) + " and a tail",
                                          input, kAmple, kOneByteSet);
    EXPECT_EQ(tailed.consumed, opener ? 0 : input.size()) << name;
  }
}

// --- Block boundaries --------------------------------------------------------

// A line of `length` bytes with `piece` at every offset, in either set,
// followed by more lines and the final empty line, or alone without its
// LF, so that the piece, the line's end and the end of the input fall on
// every offset of a 16-, 32- and 64-byte block and across their
// boundaries. The tail's lines are whole pairs, so they can be taken in
// either set; the digits (eleven of them, so that the bytes on each side
// of a block boundary vary) make pairs with odd and even first bytes.
TEST_F(FastLinesTest, AgreesWithPieceAtEveryOffset) {
  const std::vector<std::string> pieces = {
      "\n",     "\r",       "\r\n",   "\r\r\n", std::string(1, '\0'),
      "=?",     "=",        kEsc,     kToTwo,   kToOne,
      "\x1b(J", "\x1b$@",   "\x1b(I", " ",      "\x7f",
      "\x80",   "Subject: "};
  std::string tail;
  for (int i = 0; i < 8; ++i) {
    tail += "nextline\n";
  }
  tail += "\n";
  for (std::size_t length = 0; length <= 140; ++length) {
    std::string digits;
    for (std::size_t i = 0; i < length; ++i) {
      digits += static_cast<char>('0' + i % 11);
    }
    for (const std::string& piece : pieces) {
      for (std::size_t at = 0; at <= length; ++at) {
        std::string line = digits;
        line.insert(at, piece);
        for (const std::int32_t mode : {kOneByteSet, kTwoByteSet}) {
          ExpectAllAgree("PieceAtOffset", line + "\n" + tail, kAmple, mode);
          ExpectAllAgree("PieceAtOffsetNoLf", line, kAmple, mode);
        }
      }
    }
  }
}

// Lines of every length up to three 64-byte blocks, one after another, with
// room for a varying part of them.
TEST_F(FastLinesTest, AgreesOnEveryLineLengthAndRoom) {
  std::string input;
  for (std::size_t length = 0; length <= 200; ++length) {
    input += std::string(length, static_cast<char>('a' + length % 26)) + "\n";
    input += kToTwo + std::string(2 * (length / 2), '0') + kToOne + "\n";
  }
  for (const std::int32_t mode : {kOneByteSet, kTwoByteSet}) {
    for (std::size_t capacity = 0; capacity < 3 * kFastLinesMaxLine;
         capacity += 37) {
      ExpectAllAgree("LengthAndRoom", input, capacity, mode);
    }
    ExpectAllAgree("LengthAndRoom", input, input.size() * 2, mode);
  }
}

// Random lines of the pieces of mail text, with each kind of line end and
// with all of them mixed, some with a last line without its end; half of
// them of the pieces that keep most lines taken, so that runs of many taken
// lines occur too.
TEST_F(FastLinesTest, AgreesOnMixedText) {
  reference::RandomLines random(20261220);
  for (const reference::LineEnd end :
       {reference::LineEnd::kLf, reference::LineEnd::kAny,
        reference::LineEnd::kCrLf, reference::LineEnd::kCr,
        reference::LineEnd::kNul}) {
    const std::string name = std::string("Mixed, ") + reference::NameOf(end);
    const int inputs = end == reference::LineEnd::kLf ? 20000 : 5000;
    for (int i = 0; i < inputs; ++i) {
      const std::vector<std::string>& pieces =
          reference::MailPieces(random.Below(2) == 0);
      std::string input = random.Text(pieces, random.Below(8), 12, end);
      if (random.Below(4) == 0) {
        input += random.Line(pieces, random.Below(6));
      }
      const std::size_t capacity =
          random.Below(4) == 0 ? random.Below(600) : kAmple;
      ExpectAllAgree(name, input, capacity,
                     static_cast<std::int32_t>(random.Below(2)));
    }
  }
}

// --- The choice of kernel ----------------------------------------------------

TEST_F(FastLinesTest, OffersEveryKernelThisCpuRuns) {
  std::vector<std::string> built;
  std::vector<std::string> runs;
  std::string shown;
  for (const BuiltFastLinesKernel& kernel : BuiltFastLinesKernels()) {
    built.push_back(kernel.info.name);
    if (kernel.runsHere) {
      runs.push_back(kernel.info.name);
      shown += ' ';
      shown += kernel.info.name;
    } else {
      // A kernel this CPU cannot run is never pinned.
      EXPECT_FALSE(PinFastLinesKernelForTesting(kernel.info.name))
          << kernel.info.name;
    }
  }
  // Which kernels the tests above compared here, for the log.
  std::printf("fused pass kernels on this machine:%s\n", shown.c_str());
  std::vector<std::string> expectedBuilt = {"plain"};
  std::vector<std::string> expectedRuns = {"plain"};
#if defined(KOVREL_SIMD_SSE2) && (defined(__GNUC__) || defined(__clang__))
  expectedBuilt.insert(expectedBuilt.end(), {"sse2", "avx2", "avx512"});
  expectedRuns.push_back("sse2");
  if (simd::CpuHasAvx2() && simd::CpuHasPopcntBmi1Pclmul()) {
    expectedRuns.push_back("avx2");
  }
  if (simd::CpuHasAvx512Vbmi2()) {
    expectedRuns.push_back("avx512");
  }
#endif
#if defined(KOVREL_SIMD_NEON)
  expectedBuilt.push_back("neon");
  expectedRuns.push_back("neon");
#endif
  EXPECT_EQ(built, expectedBuilt);
  EXPECT_EQ(runs, expectedRuns);
  // The widest is chosen; with 32-bit words, AVX-512 is left for pinning.
  std::string chosen = expectedRuns.back();
  if (!simd::kWordIs64Bits && chosen == "avx512") {
    chosen = expectedRuns[expectedRuns.size() - 2];
  }
  const auto activeName = [] {
    for (const BuiltFastLinesKernel& kernel : BuiltFastLinesKernels()) {
      if (kernel.runsHere && kernel.info.kernel == ActiveFastLinesKernel()) {
        return std::string(kernel.info.name);
      }
    }
    return std::string("none");
  };
  ASSERT_TRUE(PinFastLinesKernelForTesting("plain"));
  SelectFastLinesKernel();
  EXPECT_EQ(activeName(), chosen);
  EXPECT_FALSE(PinFastLinesKernelForTesting("no such kernel"));
  EXPECT_EQ(activeName(), chosen);
  // The tests pin kernels in scopes, each of which puts back the one before.
  for (const BuiltFastLinesKernel& kernel : BuiltFastLinesKernels()) {
    if (!kernel.runsHere) {
      continue;
    }
    const FastLinesKernelInfo& info = kernel.info;
    {
      const reference::KernelScope outer(info.name);
      EXPECT_TRUE(outer.pinned()) << info.name;
      EXPECT_EQ(ActiveFastLinesKernel(), info.kernel) << info.name;
      {
        const reference::KernelScope inner("plain");
        EXPECT_EQ(ActiveFastLinesKernel(), &ConvertPlainLines) << info.name;
      }
      EXPECT_EQ(ActiveFastLinesKernel(), info.kernel) << info.name;
    }
    EXPECT_EQ(activeName(), chosen);
  }
  {
    const reference::KernelScope missing("no such kernel");
    EXPECT_FALSE(missing.pinned());
  }
  EXPECT_EQ(activeName(), chosen);
}

// --- Each kernel by name -----------------------------------------------------

// One test per kernel of the build: the lines of every line end and a
// two-byte run across them, with a tail for the walk of 64-byte blocks,
// through the pinned kernel, to the exact bytes. Where this machine cannot
// run a kernel the test skips and says why, and so the run's list of skips
// names each kernel that the comparisons above left out.
class FastLinesKernelTest : public test::KernelTest {};

TEST_P(FastLinesKernelTest, WritesTheKnownBytes) {
  const std::string input = kToTwo + "$\"%`\r\n0!\r" + std::string("t&\0", 3) +
                            "^!\n" + kToOne + "ok\n" + kTail;
  const std::string output =
      "\x82\xA0\x83\x80\r\n\x88\x9F\r\n\xEA\xA4\r\n"
      "\x9F\x9F\r\nok\r\n" +
      test::Repeat("nextline\r\n", 8);
  for (const char slack : {'\n', '\x1b'}) {
    const Outcome got =
        RunKernel(ActiveFastLinesKernel(), input, kAmple, kOneByteSet, slack);
    EXPECT_TRUE(test::SameBytes(got.output, output)) << GetParam();
    EXPECT_EQ(got.consumed, input.size()) << GetParam();
    EXPECT_EQ(got.kanjiMode, kOneByteSet) << GetParam();
  }
}

KOVREL_KERNEL_TESTS(FastLinesKernelTest);

}  // namespace
}  // namespace kovrel
