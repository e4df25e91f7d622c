// The manual page passes both formatters' checks, and its text rendering
// for Windows is plain ASCII with CR LF line ends.
#include <string>

#include <gtest/gtest.h>

#include "run_program.h"
#include "test_files.h"

namespace kovrel {
namespace {

using test::RunProgram;

void ExpectNoComplaint(const std::string& tool,
                       const std::vector<std::string>& arguments) {
  if (tool.empty()) {
    GTEST_SKIP() << "not installed";
  }
  const test::RunResult result = RunProgram(tool, arguments);
  EXPECT_EQ(result.out + result.err, "");
  EXPECT_EQ(result.status, 0);
}

TEST(ManualPage, MandocLintWarnsOfNothing) {
  ExpectNoComplaint(KOVREL_MANDOC,
                    {"-T", "lint", "-W", "warning", KOVREL_MAN_PAGE});
}

TEST(ManualPage, GroffWarnsOfNothing) {
  ExpectNoComplaint(KOVREL_GROFF, {"-ww", "-z", "-man", KOVREL_MAN_PAGE});
}

TEST(ManualText, PlainAsciiWithCrLfLineEnds) {
  if (std::string(KOVREL_MANUAL_TEXT).empty()) {
    GTEST_SKIP() << "no renderer, no text manual";
  }
  const std::string text = test::ReadWholeFile(KOVREL_MANUAL_TEXT);
  ASSERT_NE(text.find("kovrel - print a saved ISO-2022-JP mail as Shift_JIS"),
            std::string::npos)
      << "not a rendering of the page";
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n')
          << "lone CR at " << i;
    } else if (c == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
    } else {
      // Overstrike, escape sequences or typographic characters would show
      // as garbage in a Windows editor.
      ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int{c} << " at " << i;
    }
  }
}

}  // namespace
}  // namespace kovrel
