// Named cases for the walks of blocks across lines (the AVX-512 kernel's
// of 64-byte blocks, the AVX2 kernel's of 64 or 32): each carry from one
// block to the next, each rule by which the walk refuses a block, and line
// starts after each kind of line end. Each case lays its bytes out from
// the first byte of the walk's first block (the start of the input), for
// blocks of 64 bytes and again for blocks of 32, and is followed by more
// than a block of lines, so that the walk converts it rather than the
// line-by-line loop that takes the lines ending in the last block. Every
// kernel this CPU runs, and the AVX2 walk of the other block width, is
// compared with the plain kernel, and that with the line loop's model, so
// the cases hold each kernel to the same bytes; each fails by its name
// under a fault of a walk.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "byte_diff.h"
#include "code_page_scope.h"
#include "convert/fast_lines.h"
#include "convert/fast_lines_kernels.h"
#include "convert/line_decoder.h"
#include "kernel_agreement.h"
#include "kernel_test.h"
#include "reference/kernel_list.h"
#include "reference/kernel_run.h"
#include "reference/line_loop_model.h"
#include "test_files.h"

namespace kovrel {
namespace {

using test::Describe;
using test::kAmple;
using test::kTail;
using test::LengthOfLines;
using test::Quote;
using Outcome = test::KernelOutcome;

// --- Laying out a block ------------------------------------------------------

// The widths of the walks' blocks. The cases of 64-byte blocks keep their
// names; those of 32-byte ones say so where the name holds no offset.
constexpr std::size_t kWideBlock = 64;
constexpr std::size_t kNarrowBlock = 32;

std::string At(std::size_t offset) { return std::to_string(offset); }

// "" for 64-byte blocks, else the width, for the names of the cases.
std::string Width(std::size_t block) {
  return block == kWideBlock ? "" : "Of" + At(block) + "ByteBlocks";
}

const std::string kToTwo = "\x1b$B";
const std::string kToTwoOld = "\x1b$@";
const std::string kToOne = "\x1b(B";
const std::string kToRoman = "\x1b(J";

// `text`, then `fill` up to `offset`, so that what is added next starts at
// byte `offset`. In the two-byte set the fill ('0' by default) is pairs
// where the count is even, which each case below sees to.
std::string FillTo(std::string text, std::size_t offset, char fill = '0') {
  if (text.size() < offset) {
    text.append(offset - text.size(), fill);
  }
  return text;
}

// The line ends as ReadLine ends lines.
struct LineEndKind {
  const char* name;
  std::string bytes;
};
const std::vector<LineEndKind>& LineEndKinds() {
  static const std::vector<LineEndKind> kinds = {{"Lf", "\n"},
                                                 {"CrLf", "\r\n"},
                                                 {"Cr", "\r"},
                                                 {"Nul", std::string(1, '\0')}};
  return kinds;
}

// --- The cases ---------------------------------------------------------------

// The lines of the case taken before the kernels stop; kAllLines: all of
// them, and the tail too.
constexpr std::size_t kAllLines = ~std::size_t{0};

struct WalkCase {
  std::string name;
  std::string input;  // from the start of a block; kTail follows
  std::size_t taken;
  std::int32_t mode = kOneByteSet;
  bool tail = true;  // false: the input ends where the case does
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// A pair is cut by the block's end where its first byte is the block's
// last: after "ab" and an escape (bytes 2..4), the pairs of 5.. up to the
// last but one (29 of them in 64 bytes, 13 in 32) leave the last byte.
std::string UpToACutPair(std::size_t kBlock) {
  return FillTo("ab" + kToTwo, kBlock - 1);
}

// The cases below are laid out for 64-byte blocks (bytes 62 and 63 in the
// comments); for 32-byte ones the same offsets from the block's end.
std::vector<WalkCase> CarryCases(std::size_t kBlock) {
  const std::string w = Width(kBlock);
  const std::string lastButOne = At(kBlock - 2);
  const std::string last = At(kBlock - 1);
  const std::string cutPair = UpToACutPair(kBlock);
  std::vector<WalkCase> cases = {
      // The escape carry: an ESC at byte 62 leaves its last byte to the
      // next block, one at byte 63 its last two. Back to the one-byte set,
      // where a byte of the escape taken for text would be written.
      {"EscapeToOneAtByte" + lastButOne,
       FillTo("a" + kToTwo, kBlock - 2) + kToOne + "bc\n", kAllLines},
      {"EscapeToOneAtByte" + last,
       FillTo("ab" + kToTwo, kBlock - 1) + kToOne + "cd\n", kAllLines},
      {"EscapeToRomanAtByte" + last,
       FillTo("ab" + kToTwo, kBlock - 1) + kToRoman + "cd\n", kAllLines},
      {"EscapeToTwoAtByte" + lastButOne,
       FillTo("", kBlock - 2, 'a') + kToTwo + "$\"" + kToOne + "\n", kAllLines},
      {"EscapeToTwoAtByte" + last,
       FillTo("", kBlock - 1, 'a') + kToTwo + "$\"" + kToOne + "\n", kAllLines},
      // The walk started again after a block it refused ("Sub" and the
      // long line go line by line): its blocks now start at the long
      // line's end, and the escape is at byte 62 of the first of them.
      {"EscapeToOneAtByte" + lastButOne + "AfterTheWalkResumes",
       "Sub\n" + std::string(100, 'a') + "\n" +
           FillTo("a" + kToTwo, kBlock - 2) + kToOne + "bc\n",
       kAllLines},
      // The pair carry: a pair across the block's end, its first byte even
      // ($ 24) or odd (% 25; the odd carry: after an odd first byte the
      // trail is the second byte plus 1F, one more above 5F, after an even
      // one plus 7E).
      {"PairWithEvenFirstAcrossBlockEnd" + w, cutPair + "$\"%`" + kToOne + "\n",
       kAllLines},
      {"PairWithOddFirstAcrossBlockEnd" + w, cutPair + "%`$\"" + kToOne + "\n",
       kAllLines},
      {"PairsAcrossTwoBlockEnds" + w,
       FillTo(cutPair, 2 * kBlock - 1) + "%`" + kToOne + "\n", kAllLines},
      // Odd runs across the block's end: one whose pair across it is
      // whole, but one byte is left after it, and one whose last byte, 63,
      // has no second byte in the next block, where a line end or an
      // escape follows.
      {"OddRunAcrossBlockEnd" + w, cutPair + "$\"%" + kToOne + "\n", 0},
      {"OddRunAcrossBlockEndAtLineEnd" + w, cutPair + "$\"%`!\n", 0},
      {"OddRunEndsAtLineEndAfterBlockEnd" + w, cutPair + "%\n", 0},
      {"OddRunEndsAtEscapeAfterBlockEnd" + w, cutPair + "%" + kToOne + "\n", 0},
      // The set carry: a line in the two-byte set runs into the next block,
      // whose lines, and the tail's, stay in that set.
      {"SetCarriedIntoNextBlock" + w,
       FillTo("a" + kToTwo, kBlock) + "$\"\n%`\n", kAllLines},
      // The set the walk carries out: the last line that ends in block 0
      // ("ab", or a pair) ends in one set; the next one switches to the
      // other in block 0 and back in block 1, which the walk refuses (a
      // line that starts like the Subject header, "Subj", which the line
      // loop takes): the line-by-line loop takes the line from its start
      // in the set of the last line taken, not in the set at block 0's end.
      {"SetChangeInLastLineOfBlock" + w,
       FillTo("ab\ncd" + kToTwo, kBlock) + "$\"" + kToOne + "\nSubj\n",
       kAllLines},
      {"SetChangeInLastLineOfBlockToOne" + w,
       FillTo("$\"\n%`" + kToOne, kBlock, 'x') + "y" + kToTwo + "&|\nSubj\n",
       kAllLines, kTwoByteSet},
      // The walk needs the byte after a block: a CR at the block's last
      // byte is a line end only if that byte is not an LF. Here the CR is
      // the last byte of the input, whose line end the next byte decides.
      {"CrAtByte" + last + "EndsTheInput",
       FillTo("ab\n", kBlock - 1, 'a') + "\r", 1, kOneByteSet, false},
  };
  if (kBlock == kWideBlock) {
    // Across blocks of either width alike.
    cases.push_back({"SetCarriedInAndAcrossBlocks",
                     std::string(100, '0') + "\n" + kToOne + "x\n", kAllLines,
                     kTwoByteSet});
  }
  return cases;
}

// Each rule by which the walk refuses a block, with a line that is taken
// but that the walk would get wrong, or one that is declined.
std::vector<WalkCase> RefusalCases() {
  const std::string longest(kFastLinesMaxLine - 1, 'a');
  // Pairs between two escapes: one byte short of the longest line.
  const std::string longestTwoByte =
      kToTwo + std::string(kFastLinesMaxLine - 8, '0') + kToOne;
  return {
      {"EncodedWordOpener", "ab\na=?b\n", 1},
      {"UntakenEscape", "ab\na\x1b(Ib\n", 1},
      {"UntakenTwoByteEscape", kToTwo + "$\"\x1b$A$\"\n", 0},
      // Two escapes to the set in force: the line loop switches to the set
      // it is in, and the pairs after the second stay pairs.
      {"SwitchToTwoInTwo", kToTwo + "$\"" + kToTwoOld + "%`\n", kAllLines},
      {"SwitchToOneInOne", "a" + kToOne + "bc\n", kAllLines},
      {"SwitchToRomanInOne", "a" + kToRoman + "bc\n", kAllLines},
      {"OddRunBeforeEscape", kToTwo + "$\"%" + kToOne + "\n", 0},
      {"OddRunAtLineEnd", kToTwo + "$\"%\n", 0},
      {"OddRunAtCrLf", kToTwo + "$\"%\r\n", 0},
      {"PairWithSpace", kToTwo + "! " + kToOne + "\n", 0},
      {"PairWithDelete", kToTwo + "!\x7f" + kToOne + "\n", 0},
      {"PairWith80", kToTwo + "\x80!" + kToOne + "\n", 0},
      {"SubjectAtStart", "Subject: x\n y\n", 0},
      {"SubjectAfterLines", "a\nb\nSubject: x\n y\n", 2},
      {"SubjectInTwoByteSet", "$\"\nSubject: x\n", 1, kTwoByteSet},
      // Lengths: the longest line a kernel takes, and one byte more, also
      // for a line that the walk meets as it runs through many blocks.
      {"LongestLine", longest + "\n", kAllLines},
      {"LineTooLong", longest + "a\n", 0},
      {"LongestLineTwoByte", longestTwoByte + "x\n", kAllLines},
      {"LineTooLongTwoByte", longestTwoByte + "xy\n", 0},
      {"LineTooLongAfterLines", "ab\n" + longest + "a\n", 1},
  };
}

// Line starts after each kind of line end, for each rule that looks at
// them: the Subject header (within a block, and with the line end at the
// block's last byte, so that the header opens the next one) and the length
// of a line (measured from the end of the line before).
std::vector<WalkCase> LineStartCases(std::size_t kBlock) {
  const std::string w = Width(kBlock);
  const std::string longest(kFastLinesMaxLine - 1, 'a');
  std::vector<WalkCase> cases;
  for (const LineEndKind& end : LineEndKinds()) {
    const std::string e = end.bytes;
    const std::string kind = end.name;
    cases.push_back(
        {"SubjectAfter" + kind + "AtBlockEnd" + w,
         FillTo("", kBlock - e.size(), 'a') + e + "Subject: cd" + e + " ef" + e,
         1});
    if (kBlock != kWideBlock) {
      continue;  // the rest lie within the first block of either width
    }
    cases.push_back(
        {"SubjectAfter" + kind, "ab" + e + "Subject: cd" + e + " ef" + e, 1});
    cases.push_back({"SubjectAfterLinesOf" + kind,
                     "ab" + e + "cd" + e + "Subject: ef" + e + " gh" + e, 2});
    cases.push_back(
        {"LongestLineAfter" + kind, "ab" + e + longest + "\n", kAllLines});
    cases.push_back({"LineTooLongAfter" + kind, "ab" + e + longest + "a\n", 1});
  }
  // A CR LF whose CR is byte 63 and LF byte 0 of the next block.
  cases.push_back({"SubjectAfterCrLfAcrossBlockEnd" + w,
                   FillTo("", kBlock - 1, 'a') + "\r\nSubject: cd\r\n ef\r\n",
                   1});
  // A line across a block's end, then a lone CR in the next block (the
  // fault once found only by random text).
  cases.push_back({"SubjectAfterCrInSecondBlock" + w,
                   std::string(kBlock + 6, 'a') + "\rSubject: ab\r cd\rmore\r",
                   1});
  return cases;
}

std::vector<WalkCase> WalkCases() {
  std::vector<WalkCase> cases = CarryCases(kWideBlock);
  for (std::vector<WalkCase> more :
       {RefusalCases(), LineStartCases(kWideBlock), CarryCases(kNarrowBlock),
        LineStartCases(kNarrowBlock)}) {
    cases.insert(cases.end(), more.begin(), more.end());
  }
  return cases;
}

class FastLinesWalkTest : public ::testing::TestWithParam<WalkCase> {
 private:
  test::CodePageScope codePage_{932};
};

TEST_P(FastLinesWalkTest, EveryKernelAgreesWithTheLineLoop) {
  const WalkCase& c = GetParam();
  const std::string input = c.tail ? c.input + kTail : c.input;
  const Outcome plain =
      test::ExpectEveryKernelAgrees(c.name, input, kAmple, c.mode);
  // The AVX2 walk of the other block width, which no kernel list holds;
  // where it is left unrun, FastLinesWalkOtherAvx2Width skips and says why.
  if (const FastLinesKernelInfo* other = reference::OtherAvx2WidthToCompare()) {
    const Outcome got =
        test::RunKernel(other->kernel, input, kAmple, c.mode, '\n');
    EXPECT_TRUE(test::Same(got, plain))
        << c.name << "\n  " << other->name << ": " << Describe(got)
        << "\n  plain: " << Describe(plain);
  }
  const std::size_t expected =
      c.taken == kAllLines ? input.size() : LengthOfLines(input, c.taken);
  EXPECT_EQ(plain.consumed, expected) << c.name << "\n  " << Describe(plain);
}

INSTANTIATE_TEST_SUITE_P(Cases, FastLinesWalkTest,
                         ::testing::ValuesIn(WalkCases()),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                           return info.param.name;
                         });

// Each kernel of the build on every case: where this CPU cannot run one,
// the run lists it as skipped with why, and the cases above compare the
// others only.
class FastLinesWalkKernelTest : public test::KernelTest {};

TEST_P(FastLinesWalkKernelTest, TakesEveryCaseAsPlainDoes) {
  for (const WalkCase& c : WalkCases()) {
    const std::string input = c.tail ? c.input + kTail : c.input;
    const Outcome plain =
        test::RunKernel(&ConvertPlainLines, input, kAmple, c.mode, '\n');
    const Outcome got =
        test::RunKernel(ActiveFastLinesKernel(), input, kAmple, c.mode, '\n');
    EXPECT_TRUE(test::Same(got, plain))
        << c.name << "\n  " << GetParam() << ": " << Describe(got)
        << "\n  plain: " << Describe(plain);
  }
}

KOVREL_KERNEL_TESTS(FastLinesWalkKernelTest);

// The same for the AVX2 walk of the other block width (32 bytes in a 64-bit
// build, 64 in a 32-bit one).
TEST(FastLinesWalkOtherAvx2Width, TakesEveryCaseAsPlainDoes) {
  std::string why;
  const FastLinesKernelInfo* other = reference::OtherAvx2WidthToCompare(&why);
  if (other == nullptr) {
    GTEST_SKIP() << why;
  }
  const test::CodePageScope codePage{932};
  for (const WalkCase& c : WalkCases()) {
    const std::string input = c.tail ? c.input + kTail : c.input;
    const Outcome plain =
        test::RunKernel(&ConvertPlainLines, input, kAmple, c.mode, '\n');
    const Outcome got =
        test::RunKernel(other->kernel, input, kAmple, c.mode, '\n');
    EXPECT_TRUE(test::Same(got, plain))
        << c.name << "\n  " << other->name << ": " << Describe(got)
        << "\n  plain: " << Describe(plain);
  }
}

// What the whole line loop makes of a Subject header after a lone CR in
// the second block: the header joined with its folded line.
TEST(FastLinesWalkModel, JoinsSubjectAfterCrInSecondBlock) {
  const test::CodePageScope codePage{932};
  const std::string input =
      std::string(70, 'a') + "\rSubject: ab\r cd\rmore\r" + kTail;
  const reference::LineLoopResult loop = reference::ReferenceLineLoop(
      input, input.size(), kOneByteSet, reference::TextEnd::kEndOfFile);
  EXPECT_EQ(loop.fault, "");
  EXPECT_EQ(Quote(loop.output),
            Quote(std::string(70, 'a') + "\r\nSubject: abcd\r\nmore\r\n" +
                  test::Repeat("nextline\r\n", 8)));
}

// --- The store of blocks whose line ends are all CR LF
// -------------------------

// Such a block keeps the CR of each CR LF and is only squeezed; any other
// line end in it (a lone LF, CR or NUL, or an LF whose CR ends the block
// before) sends it to the store that puts a CR before each line end. Each
// case at the block's last bytes and its first, for either width, with CR
// LF lines around it so that the block holds a CR LF, and two blocks of
// them after it, so that the block after it holds no other line end.
std::vector<WalkCase> CrLfStoreCases(std::size_t kBlock) {
  const std::string w = Width(kBlock);
  const std::size_t last = kBlock - 1;
  const std::string after = test::Repeat("cdefgh\r\n", kBlock / 4);
  // Lines of every length from 1 to 15, escapes and pairs among them, so
  // that every group of 8 bytes of each block holds kept bytes and
  // squeezed ones.
  std::string lines;
  for (std::size_t n = 1; lines.size() < 3 * kBlock; n = n % 15 + 1) {
    lines += std::string(n, 'a') + kToTwo + "$\"" + kToOne + "\r\n";
  }
  std::vector<WalkCase> cases = {
      {"CrLfLines" + w, lines, kAllLines},
      {"CrLfAtByte" + At(last - 1), FillTo("ab\r\n", last - 1) + "\r\n" + after,
       kAllLines},
      // The CR is the block's last byte, its LF the next block's first.
      {"CrLfAcrossBlockEnd" + w, FillTo("ab\r\n", last) + "\r\n" + after,
       kAllLines},
      {"CrCrLfAcrossBlockEnd" + w,
       FillTo("ab\r\n", last - 1) + "\r\r\n" + after, kAllLines},
      {"CrLfAtBlockStart" + w, FillTo("ab\r\n", kBlock) + "\r\n" + after,
       kAllLines},
  };
  for (const LineEndKind& end : LineEndKinds()) {
    const std::string kind = end.name;
    if (kind == "CrLf") {
      continue;
    }
    const std::string e = end.bytes;
    cases.push_back({"Lone" + kind + "AtByte" + At(last) + "AmongCrLfs",
                     FillTo("ab\r\n", last) + e + after, kAllLines});
    cases.push_back({"Lone" + kind + "AtBlockStartAmongCrLfs" + w,
                     FillTo("ab\r\n", kBlock) + e + after, kAllLines});
    if (kBlock == kWideBlock) {
      cases.push_back(
          {"Lone" + kind + "AmongCrLfs", "ab\r\ncd" + e + after, kAllLines});
    }
  }
  return cases;
}

std::vector<WalkCase> StoreCases() {
  std::vector<WalkCase> cases = CrLfStoreCases(kWideBlock);
  const std::vector<WalkCase> narrow = CrLfStoreCases(kNarrowBlock);
  cases.insert(cases.end(), narrow.begin(), narrow.end());
  return cases;
}

INSTANTIATE_TEST_SUITE_P(StoreCases, FastLinesWalkTest,
                         ::testing::ValuesIn(StoreCases()),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                           return info.param.name;
                         });

// A lone LF, CR or NUL at each place of two 64-byte blocks (four 32-byte
// ones) of CR LF lines, which also makes a CR CR LF, a CR LF LF or a CR
// NUL LF where it falls between a CR and its LF: every kernel and the
// other AVX2 width against plain, every line taken.
TEST(FastLinesWalkStore, LoneEndAtEveryPlaceAmongCrLfs) {
  const test::CodePageScope codePage{932};
  const FastLinesKernelInfo* other = reference::OtherAvx2WidthToCompare();
  const std::string lines = test::Repeat("abcdefg\r\n", 3 * kWideBlock / 9);
  for (const LineEndKind& end : LineEndKinds()) {
    if (end.bytes.size() != 1) {
      continue;
    }
    for (std::size_t at = 0; at < 2 * kWideBlock; ++at) {
      const std::string name = std::string("Lone") + end.name + "At" + At(at);
      const std::string input =
          lines.substr(0, at) + end.bytes + lines.substr(at) + kTail;
      const Outcome plain =
          test::ExpectEveryKernelAgrees(name, input, kAmple, kOneByteSet);
      EXPECT_EQ(plain.consumed, input.size()) << name;
      if (other != nullptr) {
        const Outcome got =
            test::RunKernel(other->kernel, input, kAmple, kOneByteSet, '\n');
        EXPECT_TRUE(test::Same(got, plain))
            << name << "\n  " << other->name << ": " << Describe(got)
            << "\n  plain: " << Describe(plain);
      }
    }
  }
}

}  // namespace
}  // namespace kovrel
