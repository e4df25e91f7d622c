// The runs of base64 groups inside an encoded word: each form held to the
// plain one on every length, with "=" at every place, decoded line ends and
// zeros, every byte; the line pass under each form held to its byte loop;
// and each form of the build on known bytes, skipped with why where this
// machine cannot run it.
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "byte_diff.h"
#include "convert/base64_run.h"
#include "convert/line_decoder.h"
#include "encoded_text.h"
#include "kernel_test.h"
#include "reference/kernel_list.h"
#include "reference/kernel_scope.h"
#include "reference/line_passes.h"
#include "simd/simd.h"

namespace kovrel::test {
namespace {

// Each base64 run form against the plain one on `text`: the same result,
// the same bytes, and nothing stored at or past out + size.
void ExpectSameRun(const std::string& text, const std::string& name) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  constexpr std::size_t kGuard = 64;
  std::vector<unsigned char> plainOut(text.size() + kGuard, 0xA5);
  const Base64Run wanted =
      DecodeBase64RunPlain(in, text.size(), plainOut.data());
  for (const Base64RunDecoderInfo& form : reference::Base64FormsToCompare()) {
    std::vector<unsigned char> out(text.size() + kGuard, 0xA5);
    const Base64Run got = form.decoder(in, text.size(), out.data());
    const std::string where = name + " with the " + form.name + " form";
    ASSERT_EQ(got.consumed, wanted.consumed) << where;
    ASSERT_EQ(got.written, wanted.written) << where;
    EXPECT_EQ(got.heldZero, wanted.heldZero) << where;
    EXPECT_EQ(got.heldLineEnd, wanted.heldLineEnd) << where;
    EXPECT_EQ(
        std::string(out.begin(),
                    out.begin() + static_cast<std::ptrdiff_t>(got.written)),
        std::string(plainOut.begin(),
                    plainOut.begin() +
                        static_cast<std::ptrdiff_t>(wanted.written)))
        << where;
    for (std::size_t i = text.size(); i < out.size(); ++i) {
      ASSERT_EQ(out[i], 0xA5) << where << ": stored at out + " << i;
    }
  }
}

// Each form of the build on known text: 128 characters, two steps of the
// AVX-512 form and eight of the SSE2 one, then a group with "=" and more
// text after it, which the run leaves to the caller. Each case puts a
// group of its own at a place in the text.
const std::string kKnownText =
    "RWFjaCBncm91cCBvZiBmb3VyIGNoYXJhY3RlcnMgb2YgYSB3b3JkIGdpdmVzIHRocmVlIGJ5"
    "dGVzOyBhIHZlY3RvciBmb3JtIGRlY29kZXMgbWFueSBhdCBhIHRpbWUu";
const std::string kKnownBytes =
    "Each group of four characters of a word gives three bytes; a vector form "
    "decodes many at a time.";
const std::string kAfterTheRun = "QQ==" + kLongText;

struct KnownRun {
  const char* name;
  std::size_t group;     // where `text` goes, in groups from the start
  std::string text;      // four characters
  std::string bytes;     // what the four decode to
  std::size_t consumed;  // characters the run takes
  bool heldZero;
  bool heldLineEnd;
};

class Base64RunFormTest : public Base64FormTest {};

TEST_P(Base64RunFormTest, DecodesTheKnownBytes) {
  using namespace std::string_literals;
  const KnownRun cases[] = {
      {"plain text", 5, "YWJj", "abc", 128, false, false},
      {"LF CR LF in the first step", 2, "Cg0K", "\n\r\n", 128, false, true},
      {"LF in the second step", 21, "YQpi", "a\nb", 128, false, true},
      {"CR in the last group", 31, "YWIN", "ab\r", 128, false, true},
      {"zeros in the first group", 0, "AAAA", "\0\0\0"s, 128, true, false},
      {"a zero in the second step", 17, "AGJj", "\0bc"s, 128, true, false},
      {"= in the second step", 20, "YW==", "", 80, false, false},
      {"= in the first step", 3, "Y=Jj", "", 12, false, false},
      {"= last in a block of 16", 19, "YWI=", "", 76, false, false},
      {"+ and / in the second step", 18, "+/+/", "\xfb\xff\xbf", 128, false,
       false},
      {"+ and / in the last group", 31, "a+b/", "\x6b\xe6\xff", 128, false,
       false},
  };
  for (const KnownRun& c : cases) {
    std::string text = kKnownText + kAfterTheRun;
    text.replace(c.group * 4, 4, c.text);
    std::string wanted = kKnownBytes;
    wanted.replace(c.group * 3, 3, c.bytes);
    wanted.resize(c.consumed / 4 * 3);
    std::vector<unsigned char> out(text.size(), 0xA5);
    const Base64Run got = ActiveBase64RunDecoder()(
        reinterpret_cast<const unsigned char*>(text.data()), text.size(),
        out.data());
    const std::string where = GetParam() + ": " + c.name;
    ASSERT_EQ(got.consumed, c.consumed) << where;
    ASSERT_EQ(got.written, wanted.size()) << where;
    EXPECT_TRUE(SameBytes(
        std::string(out.begin(),
                    out.begin() + static_cast<std::ptrdiff_t>(got.written)),
        wanted))
        << where;
    EXPECT_EQ(got.heldZero, c.heldZero) << where;
    EXPECT_EQ(got.heldLineEnd, c.heldLineEnd) << where;
  }
}

KOVREL_BASE64_FORM_TESTS(Base64RunFormTest);

TEST(Base64Run, ListsEveryFormOfTheBuildAndChoosesTheWidest) {
  std::vector<std::string> built;
  std::vector<std::string> runs;
  for (const BuiltBase64RunDecoder& form : BuiltBase64RunDecoders()) {
    built.push_back(form.info.name);
    if (form.runsHere) {
      runs.push_back(form.info.name);
    } else {
      // A form this CPU cannot run is never pinned.
      EXPECT_FALSE(PinBase64RunDecoderForTesting(form.info.name))
          << form.info.name;
    }
  }
  std::vector<std::string> expectedBuilt = {"plain"};
  std::vector<std::string> expectedRuns = {"plain"};
#if defined(KOVREL_SIMD_SSE2)
  expectedBuilt.push_back("sse2");
  expectedRuns.push_back("sse2");
#endif
#if defined(KOVREL_SIMD_X86) && (defined(__GNUC__) || defined(__clang__))
  expectedBuilt.push_back("avx2");
  if (simd::CpuHasAvx2()) {
    expectedRuns.push_back("avx2");
  }
  expectedBuilt.push_back("avx512");
  if (simd::CpuHasAvx512Vbmi2()) {
    expectedRuns.push_back("avx512");
  }
#endif
  EXPECT_EQ(built, expectedBuilt);
  EXPECT_EQ(runs, expectedRuns);
  // The widest that runs; with 32-bit words, AVX-512 is left for pinning.
  // A scope puts it back.
  std::string chosen = expectedRuns.back();
  if (!simd::kWordIs64Bits && chosen == "avx512") {
    chosen = expectedRuns[expectedRuns.size() - 2];
  }
  const auto activeName = [] {
    for (const BuiltBase64RunDecoder& form : BuiltBase64RunDecoders()) {
      if (form.info.decoder == ActiveBase64RunDecoder()) {
        return std::string(form.info.name);
      }
    }
    return std::string("none");
  };
  EXPECT_EQ(activeName(), chosen);
  for (const std::string& name : runs) {
    {
      const reference::Base64FormScope outer(name.c_str());
      EXPECT_TRUE(outer.pinned()) << name;
      EXPECT_EQ(activeName(), name);
      {
        const reference::Base64FormScope inner("plain");
        EXPECT_EQ(ActiveBase64RunDecoder(), &DecodeBase64RunPlain) << name;
      }
      EXPECT_EQ(activeName(), name);
    }
    EXPECT_EQ(activeName(), chosen);
  }
  EXPECT_FALSE(reference::Base64FormScope("no such form").pinned());
  EXPECT_EQ(activeName(), chosen);
}

TEST(Base64Run, EveryFormDecodesAsThePlainOne) {
  // Every length, with "=" at every place, and bytes that decode to the
  // line ends and zero at every group.
  for (std::size_t length = 0; length <= kLongText.size(); ++length) {
    const std::string text = kLongText.substr(0, length);
    ExpectSameRun(text, "length " + std::to_string(length));
    for (std::size_t at = 0; at < length; ++at) {
      std::string marked = text;
      marked[at] = '=';
      ExpectSameRun(marked, "length " + std::to_string(length) + ", = at " +
                                std::to_string(at));
    }
  }
  for (const char byte : {'\n', '\r', '\0'}) {
    for (std::size_t at = 0; at < 100; at += 7) {
      std::string bytes = Jis(40);
      bytes[at] = byte;
      ExpectSameRun(Base64(bytes), "decoded byte " + std::to_string(byte) +
                                       " at " + std::to_string(at));
    }
  }
  std::string all;
  for (unsigned byte = 0; byte < 256; ++byte) {
    all += static_cast<char>(byte);
  }
  ExpectSameRun(all, "every byte");
  ExpectSameRun(all.substr(64) + all.substr(0, 64), "every byte, turned");
}

TEST(Base64Run, DecodeEncodedWordsWithEveryFormAsTheByteLoop) {
  // The line pass over words in each form, held to the byte loop: the
  // bytes, the length and whether a line end was decoded. The words of
  // these tests are what they seem:
  ASSERT_EQ(Base64("\x1b$B$3$l"), "GyRCJDMkbA==");
  ASSERT_EQ(Base64("ab\n"), "YWIK");
  ASSERT_EQ(Base64(std::string("\0\r", 2)), "AA0=");
  std::vector<std::string> lines;
  for (std::size_t length = 0; length <= kLongText.size(); length += 3) {
    lines.push_back("Subject: " + kOpener + kLongText.substr(0, length));
    lines.push_back(kOpener + kLongText.substr(0, length) + "?=" + kOpener +
                    kLongText.substr(length) + "?= x");
  }
  for (const char byte : {'\n', '\r', '\0'}) {
    lines.push_back("a " + Word(std::string("xy") + byte + "z") + " b");
  }
  for (const Base64RunDecoderInfo& form : reference::Base64FormsToCompare()) {
    const reference::Base64FormScope scope(form.name);
    ASSERT_TRUE(scope.pinned()) << form.name;
    for (const std::string& line : lines) {
      const std::string wanted = reference::ReferenceDecode(line);
      std::vector<char> out(line.size() + 1);
      const DecodedLine got = DecodeEncodedWordsOfLine(line, out.data());
      const std::string where = form.name + std::string(": ") + line;
      EXPECT_EQ(std::string(out.data(), got.length),
                wanted.substr(0, wanted.find('\0')))
          << where;
      EXPECT_EQ(got.decodedLineEnd,
                wanted.find_first_of("\r\n") != std::string::npos)
          << where;
    }
  }
}

}  // namespace
}  // namespace kovrel::test
