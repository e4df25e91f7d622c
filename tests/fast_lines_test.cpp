// The fused pass: which lines it takes, and that every kernel this CPU can
// run gives exactly what the plain kernel gives, which in turn is what the
// line functions write for the lines it takes. Inputs are heap blocks of
// exactly the size plus the read slack, outputs of exactly the capacity, so
// that a checked build reports any read or store beyond them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "byte_diff.h"
#include "code_page_scope.h"
#include "convert/fast_lines.h"
#include "convert/line_decoder.h"
#include "simd/simd.h"

namespace kovrel {
namespace {

// A capacity that stands for room enough for every line of the input.
constexpr std::size_t kAmple = ~std::size_t{0};

// The bytes as hex, in quotes.
std::string Quote(const std::string& bytes) {
  return "\"" + test::Show(bytes) + "\"";
}

struct Outcome {
  std::size_t consumed = 0;
  std::size_t written = 0;
  std::string output;
  std::int32_t kanjiMode = 0;
};

std::string Describe(const Outcome& o) {
  return "consumed " + std::to_string(o.consumed) + ", written " +
         std::to_string(o.written) + ", mode " + std::to_string(o.kanjiMode) +
         ", output " + Quote(o.output);
}

// The bytes past `size` are readable but must not matter: they are filled
// with `slack`, and every run is made with two fills that would change the
// result if they were taken for part of the input.
Outcome RunKernel(FastLinesKernel kernel, const std::string& input,
                  std::size_t capacity, std::int32_t kanjiMode, char slack) {
  if (capacity == kAmple) {
    // Each line's output is at most its length and a CR; a kernel may ask
    // for room for the longest line before it walks many lines at once.
    capacity = 2 * input.size() + 2 * kFastLinesMaxLine;
  }
  std::vector<unsigned char> in(input.size() + kFastLinesReadSlack,
                                static_cast<unsigned char>(slack));
  std::memcpy(in.data(), input.data(), input.size());
  std::vector<unsigned char> out(capacity, 0xEE);
  Outcome o;
  o.kanjiMode = kanjiMode;
  const FastLinesResult r =
      kernel(in.data(), input.size(), out.data(), capacity, o.kanjiMode);
  o.consumed = r.consumed;
  o.written = r.written;
  if (r.written <= capacity) {
    o.output.assign(reinterpret_cast<const char*>(out.data()), r.written);
  }
  return o;
}

// What the line loop writes for the lines in input[0, consumed): each line
// decoded, converted and followed by CR LF, the set carried along; each
// must be one that ReadLine returns whole and the loop does not take for a
// Subject.
Outcome LineLoopReference(const std::string& input, std::size_t consumed,
                          std::int32_t kanjiMode) {
  Outcome o;
  o.consumed = consumed;
  o.kanjiMode = kanjiMode;
  std::size_t start = 0;
  while (start < consumed) {
    const std::size_t lf = input.find('\n', start);
    if (lf == std::string::npos || lf >= consumed) {
      ADD_FAILURE() << "consumed " << consumed << " ends inside a line";
      break;
    }
    const std::string line = input.substr(start, lf - start);
    // A line the loop would read in another way, or not write like this.
    EXPECT_EQ(line.find_first_of(std::string("\r\0", 2)), std::string::npos)
        << Quote(line);
    EXPECT_LT(line.size(), 4095u) << Quote(line);
    EXPECT_NE(line.substr(0, 9), "Subject: ") << Quote(line);
    EXPECT_FALSE(line.empty() && lf + 1 == input.size())
        << "the final empty line";
    std::vector<char> work(line.size() + 1);
    std::vector<char> converted(line.size() + 1);
    const std::size_t decoded =
        DecodeEncodedWords({line.data(), line.size()}, work.data());
    const std::size_t length = ConvertJisLine({work.data(), decoded}, converted.data(), o.kanjiMode);
    o.output.append(converted.data(), length);
    o.output += "\r\n";
    start = lf + 1;
  }
  o.written = o.output.size();
  return o;
}

bool Same(const Outcome& a, const Outcome& b) {
  return a.consumed == b.consumed && a.written == b.written &&
         a.output == b.output && a.kanjiMode == b.kanjiMode;
}

class FastLinesTest : public ::testing::Test {
 protected:
  void TearDown() override { SelectFastLinesKernel(); }

  // Plain against the line functions, then every kernel, pinned in turn,
  // against plain; returns plain's outcome.
  static Outcome ExpectAllAgree(const std::string& name,
                                const std::string& input,
                                std::size_t capacity, std::int32_t kanjiMode) {
    const Outcome plain =
        RunKernel(&ConvertPlainLines, input, capacity, kanjiMode, '\n');
    const Outcome reference =
        LineLoopReference(input, plain.consumed, kanjiMode);
    EXPECT_TRUE(Same(plain, reference))
        << name << ": input " << Quote(input) << " mode " << kanjiMode
        << "\n  plain:     " << Describe(plain)
        << "\n  line loop: " << Describe(reference);
    for (const FastLinesKernelInfo& info : AvailableFastLinesKernels()) {
      EXPECT_TRUE(PinFastLinesKernelForTesting(info.name));
      for (const char slack : {'\n', '\x1b'}) {
        const Outcome got = RunKernel(ActiveFastLinesKernel(), input, capacity,
                                      kanjiMode, slack);
        EXPECT_TRUE(Same(got, plain))
            << name << ": kernel " << info.name << ", input " << Quote(input)
            << " mode " << kanjiMode << " capacity " << capacity
            << "\n  " << info.name << ": " << Describe(got)
            << "\n  plain: " << Describe(plain);
      }
    }
    return plain;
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

std::size_t LengthOfLines(const std::string& input, std::size_t lines) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    end = input.find('\n', end) + 1;
  }
  return end;
}

const std::string kEsc = "\x1b";
const std::string kToTwo = "\x1b$B";
const std::string kToOne = "\x1b(B";

std::vector<TakeCase> TakeCases() {
  const std::string longest(kFastLinesMaxLine - 1, 'a');
  return {
      // Line ends.
      {"PlainLines", "abc\ndef\n", 2},
      {"EmptyLines", "\n\nx\n", 3},
      {"FinalEmptyLineIsLeft", "abc\n\n", 1},
      {"OnlyAnEmptyLine", "\n", 0},
      {"EmptyLineBeforeMore", "\nx", 1},
      {"LastLineWithoutLf", "abc\ndef", 1},
      {"NothingAtAll", "", 0},
      {"Cr", "ok\nab\rc\nx\n", 1},
      {"CrLf", "ab\r\nx\n", 0},
      {"CrAtLineStart", "\rab\n", 0},
      {"Nul", "a\0b\nx\n", 0},
      {"NulBeforeLf", std::string("ab\0\n", 4), 0},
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
      {"HighBytesInOneByteSet", "\x80\xff\x7f\x01\n", 1},
      // Lengths and room.
      {"LongestLine", longest + "\n", 1},
      {"LineTooLong", longest + "a\n", 0},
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

TEST_F(FastLinesTest, TakesExactlyTheSimpleLines) {
  for (const TakeCase& c : TakeCases()) {
    const Outcome plain = ExpectAllAgree(c.name, c.input, c.capacity, c.mode);
    EXPECT_EQ(plain.consumed, LengthOfLines(c.input, c.taken))
        << c.name << ": input " << Quote(c.input) << "\n  "
        << Describe(plain);
  }
}

// Exact bytes of a few lines, so that the reference itself is pinned down:
// JIS 2422 is Shift_JIS 82A0, 2540 is 835F, 3021 is 889F, 7A7A is EDF8, and
// the escapes go.
TEST_F(FastLinesTest, WritesShiftJisWithCrLf) {
  const std::string input =
      "abc\n" + kToTwo + "$\"%@" + kToOne + " x\n" + kToTwo + "0!\nzz\n" +
      kToOne + "q\n";
  const Outcome plain = ExpectAllAgree("Known", input, kAmple, kOneByteSet);
  EXPECT_EQ(Quote(plain.output),
            Quote("abc\r\n\x82\xA0\x83\x5F x\r\n\x88\x9F\r\n\xED\xF8\r\n"
                  "q\r\n"));
  EXPECT_EQ(plain.consumed, input.size());
  EXPECT_EQ(plain.kanjiMode, kOneByteSet);
}

// Every pair, so that the arithmetic of each kernel meets every first byte
// with every second byte at every lane of a block.
TEST_F(FastLinesTest, ConvertsEveryPair) {
  for (int first = 0x21; first <= 0x7E; ++first) {
    std::string line = kToTwo;
    for (int second = 0x21; second <= 0x7E; ++second) {
      line += {static_cast<char>(first), static_cast<char>(second)};
    }
    for (int second = 0x21; second <= 0x7E; ++second) {
      line += {static_cast<char>(second), static_cast<char>(first)};
    }
    const Outcome plain = ExpectAllAgree("EveryPair", line + "\n", kAmple,
                                         kOneByteSet);
    // 3D 3F is a pair too, but looks like an encoded word's opener.
    const bool opener = line.find("=?") != std::string::npos;
    EXPECT_EQ(plain.consumed, opener ? 0 : line.size() + 1);
  }
}

// --- Block boundaries ----------------------------------------------------------

// A line of `length` bytes with `piece` at every offset, in either set,
// followed by more lines and the final empty line, or alone without its
// LF, so that the piece, the line's end and the end of the input fall on
// every offset of a 16-, 32- and 64-byte block and across their
// boundaries. The tail's lines are whole pairs, so they can be taken in
// either set; the digits (eleven of them, so that the bytes on each side
// of a block boundary vary) make pairs with odd and even first bytes.
TEST_F(FastLinesTest, AgreesWithPieceAtEveryOffset) {
  const std::vector<std::string> pieces = {
      "\n",  "\r",   std::string(1, '\0'), "=?", "=",   kEsc,     kToTwo,
      kToOne, "\x1b(J", "\x1b$@", "\x1b(I", " ",  "\x7f", "\x80", "Subject: "};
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

// A fixed-seed source of mixed lines.
class Lines {
 public:
  std::uint32_t Below(std::uint32_t n) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state_ >> 33) % n;
  }

 private:
  std::uint64_t state_ = 20261220;
};

TEST_F(FastLinesTest, AgreesOnMixedText) {
  const std::vector<std::string> pieces = {
      kToTwo, kToOne, "\x1b(J", "\x1b$@", "0!", "~~", "$\"%`", "!",
      "plain text ", "A", "\n", "\n", "\n", "\x80", "=", "?", "\x1b",
      "\r", "\x7f", "Subject: ", std::string(70, 'x'), std::string(40, '0')};
  Lines random;
  for (int i = 0; i < 20000; ++i) {
    std::string input;
    const std::uint32_t count = random.Below(40);
    for (std::uint32_t k = 0; k < count; ++k) {
      input += pieces[random.Below(static_cast<std::uint32_t>(pieces.size()))];
    }
    // Mostly clean text, so that runs of many taken lines occur too.
    if (random.Below(2) == 0) {
      for (char& c : input) {
        if (c == '\r' || c == '=' || c == '\x7f' || c == '\x80') {
          c = '0';
        }
      }
    }
    const std::size_t capacity = random.Below(4) == 0
                                     ? random.Below(600)
                                     : kAmple;
    ExpectAllAgree("Mixed", input, capacity,
                   static_cast<std::int32_t>(random.Below(2)));
  }
}

// --- The choice of kernel ------------------------------------------------------

TEST_F(FastLinesTest, OffersEveryKernelThisCpuRuns) {
  std::vector<std::string> names;
  std::string shown;
  for (const FastLinesKernelInfo& info : AvailableFastLinesKernels()) {
    names.push_back(info.name);
    shown += " " + std::string(info.name);
  }
  // Which kernels the tests above compared here, for the log.
  std::printf("fused pass kernels on this machine:%s\n", shown.c_str());
  std::vector<std::string> expected = {"plain"};
#if defined(KOVREL_SIMD_SSE2) && (defined(__GNUC__) || defined(__clang__))
  expected.push_back("sse2");
  if (simd::CpuHasAvx2()) {
    expected.push_back("avx2");
  }
  if (simd::CpuHasAvx512Vbmi2()) {
    expected.push_back("avx512");
  }
#endif
  EXPECT_EQ(names, expected);
  // The widest is chosen; with 32-bit words, AVX-512 is left for pinning.
  std::string chosen = expected.back();
#if !defined(__x86_64__) && !defined(_M_X64)
  if (chosen == "avx512") {
    chosen = expected[expected.size() - 2];
  }
#endif
  const auto activeName = [] {
    for (const FastLinesKernelInfo& info : AvailableFastLinesKernels()) {
      if (info.kernel == ActiveFastLinesKernel()) {
        return std::string(info.name);
      }
    }
    return std::string("none");
  };
  ASSERT_TRUE(PinFastLinesKernelForTesting("plain"));
  SelectFastLinesKernel();
  EXPECT_EQ(activeName(), chosen);
  EXPECT_FALSE(PinFastLinesKernelForTesting("no such kernel"));
  EXPECT_EQ(activeName(), chosen);
}

}  // namespace
}  // namespace kovrel
