// The opener of an encoded word, "=?ISO-2022-JP?B?": 16 bytes, which the
// SSE2 build tests with one 16-byte compare after folding lower-case
// letters. Strings one byte off it open no word, whatever that byte and
// its place; the opener opens a word in any mix of case, and at every
// offset of a line, where the compare's load and mask meet each alignment.
// Lines are exact-size heap blocks, so that a checked build reports a
// load past the line's end.
#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "byte_diff.h"
#include "convert/line_decoder.h"

namespace kovrel {
namespace {

const std::string kOpener = "=?ISO-2022-JP?B?";
// "ABC", and the word's end.
const std::string kBody = "QUJD?=";

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return s;
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Both forms of the pass: the zero-terminated one, and the length-aware one
// on a block of exactly the line's bytes; they must agree.
std::string Decode(const std::string& line) {
  const std::vector<char> exact(line.begin(), line.end());
  std::vector<char> out(line.size() + 1, '\x7f');
  const std::size_t length =
      DecodeEncodedWords({exact.data(), exact.size()}, out.data());
  const std::string decoded(out.data(), length);
  const std::vector<char> terminated(line.c_str(),
                                     line.c_str() + line.size() + 1);
  std::vector<char> outTerminated(line.size() + 1, '\x7f');
  DecodeEncodedWords(terminated.data(), outTerminated.data());
  EXPECT_TRUE(test::SameBytes(std::string(outTerminated.data()), decoded))
      << "the two forms part on " << test::Show(line);
  return decoded;
}

std::string Hex(unsigned char c) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", c);
  return text;
}

// Byte `position` (1 to 16) of the opener, written in upper or lower case.
struct OpenerByte {
  std::size_t position;
  bool lowerCase;
};

void PrintTo(const OpenerByte& b, std::ostream* os) {
  *os << "byte " << b.position
      << (b.lowerCase ? " in lower case" : " in upper case");
}

class OneByteOff : public testing::TestWithParam<OpenerByte> {};

// Each byte that differs from the opener's byte at that place other than
// by the case of a letter: its neighbours, the other half of the ASCII
// table (bit 5, the one the fold of case works on) where it is no letter,
// and the same byte with the top bit set, which a signed compare takes
// for a negative number.
TEST_P(OneByteOff, OpensNoWord) {
  const std::string opener = GetParam().lowerCase ? Lower(kOpener) : kOpener;
  const std::size_t at = GetParam().position - 1;
  const auto c = static_cast<unsigned char>(opener[at]);
  std::vector<unsigned char> others = {static_cast<unsigned char>(c + 1),
                                       static_cast<unsigned char>(c - 1),
                                       static_cast<unsigned char>(c ^ 0x80)};
  if (!IsLetter(static_cast<char>(c))) {
    others.push_back(static_cast<unsigned char>(c ^ 0x20));
  }
  for (const unsigned char other : others) {
    std::string line = opener + kBody;
    line[at] = static_cast<char>(other);
    EXPECT_TRUE(test::SameBytes(Decode(line), line))
        << "byte " << GetParam().position << " '" << opener[at] << "' as "
        << Hex(other) << ": " << line;
  }
}

std::vector<OpenerByte> EveryOpenerByte() {
  std::vector<OpenerByte> bytes;
  for (const bool lowerCase : {false, true}) {
    for (std::size_t position = 1; position <= kOpener.size(); ++position) {
      bytes.push_back({position, lowerCase});
    }
  }
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(Opener, OneByteOff,
                         testing::ValuesIn(EveryOpenerByte()),
                         [](const testing::TestParamInfo<OpenerByte>& info) {
                           return "Byte" + std::to_string(info.param.position) +
                                  (info.param.lowerCase ? "InLowerCase"
                                                        : "InUpperCase");
                         });

// The case of a letter is free: each letter of the opener flipped alone,
// and the whole opener in lower case, still opens the word.
TEST(Opener, OpensInEveryMixOfCase) {
  std::vector<std::string> openers = {kOpener, Lower(kOpener)};
  for (std::size_t i = 0; i < kOpener.size(); ++i) {
    if (IsLetter(kOpener[i])) {
      std::string flipped = kOpener;
      flipped[i] = Lower(std::string(1, kOpener[i]))[0];
      openers.push_back(flipped);
    }
  }
  for (const std::string& opener : openers) {
    EXPECT_TRUE(test::SameBytes(Decode("<" + opener + kBody + ">"), "<ABC>"))
        << opener;
  }
}

// The opener at every offset of a line of up to 40 bytes, with plain bytes
// or "=" (each of which is tested as an opener) on either side; then cut
// by the line's end after each of its bytes, which opens nothing.
TEST(Opener, OpensAtEveryOffsetOfALine) {
  constexpr std::size_t kLongestLine = 40;
  for (const char fill : {'x', '='}) {
    for (std::size_t before = 0;
         before + kOpener.size() + kBody.size() <= kLongestLine; ++before) {
      for (std::size_t after = 0;
           before + kOpener.size() + kBody.size() + after <= kLongestLine;
           ++after) {
        const std::string head(before, fill);
        const std::string tail(after, fill);
        const std::string line = head + kOpener + kBody + tail;
        EXPECT_TRUE(test::SameBytes(Decode(line), head + "ABC" + tail))
            << "opener at offset " << before << " of " << line.size()
            << " bytes: " << line;
      }
    }
    for (std::size_t before = 0; before + kOpener.size() <= kLongestLine;
         ++before) {
      const std::string head(before, fill);
      EXPECT_TRUE(test::SameBytes(Decode(head + kOpener), head))
          << "opener ending the line at offset " << before;
      for (std::size_t cut = 1; cut < kOpener.size(); ++cut) {
        const std::string line = head + kOpener.substr(0, cut);
        EXPECT_TRUE(test::SameBytes(Decode(line), line))
            << "opener cut after " << cut << " bytes at offset " << before;
      }
    }
  }
}

}  // namespace
}  // namespace kovrel
