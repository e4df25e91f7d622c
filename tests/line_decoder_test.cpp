#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "code_page_scope.h"
#include "convert/line_decoder.h"

namespace kovrel {
namespace {

using test::CodePageScope;

const std::string kEsc = "\x1b";
// Built from kEsc, which has to stay above: the constants of one file are initialised in the order
// of their definitions.
const std::string kToKanji = kEsc + "$B";
const std::string kToAscii = kEsc + "(B";

std::string Decode(const std::string& line) {
  // The output may never be longer than the input; the guard bytes after it
  // catch a write past that length.
  std::string out(line.size() + 1 + 8, '\x7f');
  DecodeEncodedWords(line.c_str(), out.data());
  EXPECT_EQ(out.substr(line.size() + 1), std::string(8, '\x7f'));
  // The result ends at the first NUL, even one that came out of the base64 text, so the tests of
  // decoded zero bytes use their own buffers.
  return out.substr(0, out.find('\0'));
}

std::string Convert(const std::string& line, std::int32_t& mode) {
  std::string out(line.size() + 1 + 8, '\x7f');
  ConvertJisLine(line.c_str(), out.data(), mode);
  EXPECT_EQ(out.substr(line.size() + 1), std::string(8, '\x7f'));
  return out.substr(0, out.find('\0'));
}

// For a line that starts in the one-byte set; the mode it ends in is dropped.
std::string Convert(const std::string& line) {
  std::int32_t mode = 0;
  return Convert(line, mode);
}

struct JisCase {
  const char* name;
  std::string input;
  std::string under932;
  std::string underOther;  // under code page 0
};

void PrintTo(const JisCase& c, std::ostream* os) { *os << c.name; }

class ConvertJisLineTest : public ::testing::TestWithParam<JisCase> {};

TEST_P(ConvertJisLineTest, Under932) {
  CodePageScope scope(932);
  EXPECT_EQ(Convert(GetParam().input), GetParam().under932);
}

TEST_P(ConvertJisLineTest, UnderSingleByteCodePage) {
  CodePageScope scope(0);
  EXPECT_EQ(Convert(GetParam().input), GetParam().underOther);
}

// Under 932 the escapes go and pairs convert; under code page 0 the escapes go too, but the pair
// bytes stay. In Boundaries, 0x215F gives 81 7E and 0x2160 gives 81 80, skipping 0x7F, and the
// first byte jumps from 9F for 0x5E21 to E0 for 0x5F21. In OddByteBeforeEscape the pairs are
// 0x3021, 0x301B, which is dropped, and 0x2842, which gives 84 C0. Expected strings are split
// before a "b", which would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertJisLineTest,
    ::testing::Values(
        JisCase{"Kanji", kToKanji + "\x30\x21" + kToAscii, "\x88\x9f",
                "\x30\x21"},
        JisCase{"OldKanjiEscapeAndRomanEscape",
                "a" + kEsc + "$@\x30\x21" + kEsc + "(Jb",
                "a\x88\x9f"
                "b",
                "a\x30\x21"
                "b"},
        // Boundaries of the arithmetic: odd and even first bytes, second
        // bytes on both sides of 0x5F, and the jump past 0x9F. Sixteen bytes
        // of pairs: on x86 one SSE2 block takes them all (the scalar tables
        // have their own cases, ConvertJisPairTest).
        JisCase{"Boundaries",
                kToKanji + "\x24\x22\x25\x60\x21\x5f\x21\x60\x5e\x21\x5f\x21"
                           "\x60\x21\x7e\x7e",
                "\x82\xa0\x83\x80\x81\x7e\x81\x80\x9f\x9f\xe0\x40\xe0\x9f"
                "\xef\xfc",
                "\x24\x22\x25\x60\x21\x5f\x21\x60\x5e\x21\x5f\x21\x60\x21"
                "\x7e\x7e"},
        JisCase{"PairWithBlankDropped", kToKanji + "\x30\x20\x30\x21",
                "\x88\x9f", "\x30\x20\x30\x21"},
        JisCase{"PairWithHighByteDropped", kToKanji + "\xa4\xa2\x30\x21",
                "\x88\x9f", "\xa4\xa2\x30\x21"},
        // The odd byte swallows the ESC, so "(B" is read as a pair.
        JisCase{"OddByteBeforeEscape", kToKanji + "\x30\x21\x30" + kToAscii,
                "\x88\x9f\x84\xc0", "\x30\x21\x30" + kEsc + "(B"},
        JisCase{"OddByteAtEndOfLine", kToKanji + "\x30\x21\x30", "\x88\x9f",
                "\x30\x21\x30"},
        JisCase{"LoneEscAtEnd", "abc" + kEsc, "abc" + kEsc, "abc" + kEsc},
        JisCase{"UnknownEscapeCopied", "a" + kEsc + "(Ixy", "a" + kEsc + "(Ixy",
                "a" + kEsc + "(Ixy"},
        JisCase{"ShiftJisPassesInOneByteSet", "\x82\xa0\x0e\x0f",
                "\x82\xa0\x0e\x0f", "\x82\xa0\x0e\x0f"},
        JisCase{"EscapeCutShort", kEsc + "$", kEsc + "$", kEsc + "$"}),
    [](const ::testing::TestParamInfo<JisCase>& info) {
      return std::string(info.param.name);
    });

TEST(ConvertJisLine, KanjiModeCarriesOverAndEndsAtZeroOrOne) {
  CodePageScope scope(932);
  std::int32_t mode = 0;
  EXPECT_EQ(Convert(kToKanji + "\x30\x21", mode), "\x88\x9f");
  EXPECT_EQ(mode, 1);
  // This line starts without an escape, so its first pair converts only because the mode is still
  // 1 from the line before.
  EXPECT_EQ(Convert("\x30\x21" + kToAscii + "a", mode),
            "\x88\x9f"
            "a");
  EXPECT_EQ(mode, 0);
}

TEST(ConvertJisPair, RejectsOutOfRangeUnder932AndPassesOtherwise) {
  {
    CodePageScope scope(932);
    EXPECT_EQ(ConvertJisPair(0x3021), 0x889Fu);
    // Zero means no character: both bytes must lie in 0x21 to 0x7E, and 0x7F is one too many in
    // either place.
    EXPECT_EQ(ConvertJisPair(0x2020), 0u);
    EXPECT_EQ(ConvertJisPair(0x7F21), 0u);
    EXPECT_EQ(ConvertJisPair(0x217F), 0u);
  }
  // The block above has ended the 932 scope before this one begins.
  CodePageScope scope(936);
  EXPECT_EQ(ConvertJisPair(0x3021), 0x3021u);
}

// The second bytes at the boundaries of the pair tables: each side of the
// range and of the step at 0x5F.
constexpr std::uint32_t kBoundarySeconds[] = {0x20, 0x21, 0x5F,
                                              0x60, 0x7E, 0x7F};

struct PairRow {
  const char* name;
  std::uint32_t first;
  // The Shift_JIS code of the pair with each of kBoundarySeconds, 0 where
  // it has none. From iconv -f ISO-2022-JP -t SHIFT_JIS; row 94, which
  // iconv leaves unmapped, from nkf -J -s.
  std::uint32_t sjis[std::size(kBoundarySeconds)];
};

void PrintTo(const PairRow& r, std::ostream* os) { *os << r.name; }

class ConvertJisPairTest : public ::testing::TestWithParam<PairRow> {};

// Calls the scalar tables straight: the line and the kernels take these
// pairs in vector blocks wherever the machine has them.
TEST_P(ConvertJisPairTest, MapsTheBoundaryCellsOfItsRow) {
  CodePageScope scope(932);
  const PairRow& row = GetParam();
  for (std::size_t i = 0; i < std::size(kBoundarySeconds); ++i) {
    const std::uint32_t pair = row.first * 256 + kBoundarySeconds[i];
    EXPECT_EQ(ConvertJisPair(pair), row.sjis[i])
        << std::hex << "JIS 0x" << pair << ": wanted 0x" << row.sjis[i]
        << ", got 0x" << ConvertJisPair(pair);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConvertJisPairTest,
    ::testing::Values(
        // Odd rows take 0x40..0x7E and 0x80..0x9E, even ones 0x9F..0xFC; the
        // first byte jumps from 0x9F (rows 61, 62) to 0xE0 (rows 63, 64).
        PairRow{"BelowRow1", 0x20, {0, 0, 0, 0, 0, 0}},
        PairRow{"Row1", 0x21, {0, 0x8140, 0x817E, 0x8180, 0x819E, 0}},
        PairRow{"Row62", 0x5E, {0, 0x9F9F, 0x9FDD, 0x9FDE, 0x9FFC, 0}},
        PairRow{"Row63", 0x5F, {0, 0xE040, 0xE07E, 0xE080, 0xE09E, 0}},
        PairRow{"Row64", 0x60, {0, 0xE09F, 0xE0DD, 0xE0DE, 0xE0FC, 0}},
        PairRow{"Row94", 0x7E, {0, 0xEF9F, 0xEFDD, 0xEFDE, 0xEFFC, 0}},
        PairRow{"PastRow94", 0x7F, {0, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<PairRow>& info) {
      return std::string(info.param.name);
    });

TEST(DecodeBase64Group, CountsPaddingAndOrsValues) {
  struct Case {
    const char* group;
    int count;
    unsigned char bytes[3];
  };
  // An '=' that is not at the end is no padding but the value 64, and values are ORed, not added.
  // In "AB=A", 'B' gives 1 << 12 and '=' gives 64 << 6, both 0x1000, so the middle byte is 0x10
  // and not 0x20.
  const Case cases[] = {
      {"GyRC", 3, {0x1B, 0x24, 0x42}}, {"AB=A", 3, {0x00, 0x10, 0x00}},
      {"B=AA", 3, {0x04, 0x00, 0x00}}, {"QQ==", 1, {0x41, 0x00, 0x00}},
      {"QUI=", 2, {0x41, 0x42, 0x00}}, {"\x80*!~", 3, {0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    // Filled with 0xAA so that an expected zero has to be written. Bytes past the count are not
    // compared.
    unsigned char out[3] = {0xAA, 0xAA, 0xAA};
    EXPECT_EQ(DecodeBase64Group(c.group, out), c.count) << c.group;
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(out[i], c.bytes[i]) << c.group << " byte " << i;
    }
  }
}

struct WordCase {
  const char* name;
  std::string input;
  std::string decoded;
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class DecodeEncodedWordsTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(DecodeEncodedWordsTest, Decodes) {
  EXPECT_EQ(Decode(GetParam().input), GetParam().decoded);
}

// A word cut inside a group of four loses that group and gets ESC ( J instead, which returns the
// line to the one-byte set; a cut between groups adds nothing. Inside a group '?' counts as 0 and
// "?=" closes nothing: "Q?=D" is 16, 0, 64 and 3, which makes the bytes 40 10 03.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeEncodedWordsTest,
    ::testing::Values(
        WordCase{"Word", "S: =?ISO-2022-JP?B?GyRCMCEbKEI=?= end",
                 "S: " + kToKanji + "0!" + kToAscii + " end"},
        WordCase{"LowerCaseOpener", "=?iso-2022-jp?b?QUJD?=", "ABC"},
        WordCase{"MixedCaseOpener", "=?Iso-2022-Jp?B?QUJD?=", "ABC"},
        WordCase{"TwoWordsKeepTextBetween",
                 "=?ISO-2022-JP?B?QQ==?= x =?ISO-2022-JP?B?QUI=?=", "A x AB"},
        WordCase{"OtherCharsetCopied", "=?UTF-8?B?QUJD?=", "=?UTF-8?B?QUJD?="},
        WordCase{"QFormCopied",
                 "=?ISO-2022-JP?Q?abc?=", "=?ISO-2022-JP?Q?abc?="},
        WordCase{"OpenerCutByLineEnd", "x =?ISO-2022", "x =?ISO-2022"},
        WordCase{"CutAfterOneChar", "=?ISO-2022-JP?B?QUJDR",
                 "ABC" + kEsc + "(J"},
        WordCase{"CutAfterTwoChars", "=?ISO-2022-JP?B?QUJDRE",
                 "ABC" + kEsc + "(J"},
        WordCase{"CutAfterThreeChars", "=?ISO-2022-JP?B?QUJDREV",
                 "ABC" + kEsc + "(J"},
        WordCase{"CutRightAfterOpener", "a=?ISO-2022-JP?B?", "a"},
        WordCase{"CutAtGroupBoundary", "=?ISO-2022-JP?B?QUJD", "ABC"},
        WordCase{"QuestionMarkIsZeroInsideWord",
                 "=?ISO-2022-JP?B?QU?D?=", std::string("\x41\x40\x03", 3)},
        WordCase{"ClosingOnlyAtGroupBoundary",
                 "=?ISO-2022-JP?B?Q?=D?=", std::string("\x40\x10\x03", 3)},
        WordCase{"NextLineOfFoldedWordCopied", "REVG?=", "REVG?="}),
    [](const ::testing::TestParamInfo<WordCase>& info) {
      return std::string(info.param.name);
    });

TEST(DecodeEncodedWords, ZeroByteInDecodedTextEndsTheConvertedLine) {
  CodePageScope scope(932);
  // "QQBC" decodes to 'A', NUL, 'B'.
  std::string decoded(32, '\x7f');
  DecodeEncodedWords("x=?ISO-2022-JP?B?QQBC?=y", decoded.data());
  // The length is given because the text holds a NUL: decoding goes on after it, and only the
  // conversion stops there.
  EXPECT_EQ(decoded.substr(0, 5), std::string("xA\0By", 5));
  EXPECT_EQ(Convert(decoded.c_str()), "xA");
}

// The length a decoded zero byte leaves the line, wherever in its group of
// three it falls.
TEST(DecodeEncodedWords, LengthEndsAtADecodedZeroInAnyPlaceOfItsGroup) {
  // The length counts the 'x' and the decoded bytes before the NUL, so "QUIA" leaves 3.
  const struct {
    const char* word;
    std::size_t length;
  } cases[] = {
      {"x=?ISO-2022-JP?B?AEFC?=y", 1},  // NUL, 'A', 'B'
      {"x=?ISO-2022-JP?B?QQBC?=y", 2},  // 'A', NUL, 'B'
      {"x=?ISO-2022-JP?B?QUIA?=y", 3},  // 'A', 'B', NUL
      {"x=?ISO-2022-JP?B?QUJD?=y", 5},  // no NUL: "xABCy"
  };
  for (const auto& c : cases) {
    const std::string in = c.word;
    std::string out(in.size() + 1, '\x7f');
    EXPECT_EQ(DecodeEncodedWords({in.data(), in.size()}, out.data()), c.length)
        << c.word;
  }
}

TEST(LineDecoder, EncodedSubjectBecomesShiftJis) {
  CodePageScope scope(932);
  std::int32_t mode = 0;
  // The word decodes to ESC $B, the pair 0x3021 and ESC ( B, so it closes its own kanji run and
  // the mode ends at 0.
  EXPECT_EQ(Convert(Decode("Subject: =?ISO-2022-JP?B?GyRCMCEbKEI=?="), mode),
            "Subject: \x88\x9f");
  EXPECT_EQ(mode, 0);
}

}  // namespace
}  // namespace kovrel
