// The manual page passes both formatters' checks, in both of its forms; its
// text rendering for Windows is plain ASCII with CR LF line ends and holds
// the Windows examples, the man page the POSIX ones.
#include <string>
#include <vector>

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

// The man page, and the copy of it that the Windows manual is rendered from.
std::vector<std::string> Pages() {
  std::vector<std::string> pages = {KOVREL_MAN_PAGE};
  if (!std::string(KOVREL_WINDOWS_MAN_PAGE).empty()) {
    pages.push_back(KOVREL_WINDOWS_MAN_PAGE);
  }
  return pages;
}

TEST(ManualPage, MandocLintWarnsOfNothing) {
  for (const std::string& page : Pages()) {
    SCOPED_TRACE(page);
    ExpectNoComplaint(KOVREL_MANDOC, {"-T", "lint", "-W", "all", page});
  }
}

TEST(ManualPage, GroffWarnsOfNothing) {
  for (const std::string& page : Pages()) {
    SCOPED_TRACE(page);
    ExpectNoComplaint(KOVREL_GROFF, {"-ww", "-z", "-man", page});
  }
}

// Lines of the examples, and names, that belong to one system only.
const std::vector<std::string> kPosixOnly = {
    "if [ $? -ne 0 ]; then",
    "iconv -c -f CP932 -t UTF-8 | tr -d '\\r'",
    "pipefail",
    "iconv(1), nkf(1)",
    "kovrel /dev/stdin < mail.eml > mail.txt",
    "kovrel '?'",
    "[ -f \"$f\" ] || continue",
    "xargs -0 -n 1 -P 4 sh -c '",
    "xargs -0 -n 200 -P \"$(nproc)\" sh -c '",
    "rm -f \"${f%.eml}.txt\"",
    "[ \"$failed\" -eq 0 ]",
    "/dev/full",
    "SIGPIPE",
    "kovrel big.txt | head",
    "/etc/none",
};
const std::vector<std::string> kWindowsOnly = {
    "kovrel mail.txt > out.txt",
    "kovrel \"C:\\Users\\yamakawa\\My Mail\\mail.txt\" > out.txt",
    "if errorlevel 1 echo failed",
    "echo %ERRORLEVEL%",
    "notepad out.txt",
    "if errorlevel 1 (echo kovrel failed) else (more < out.txt)",
    "for %%f in (*.eml) do (",
    "echo kovrel failed on %%f 1>&2",
    "del \"%%~nf.txt\"",
    "exit /b %failed%",
    "..\\\\mail\\none.txt",
};
// Sections that both forms have.
const std::vector<std::string> kBoth = {
    "\nENVIRONMENT",
    "\nBUGS",
    "\nLIMITS",
    "   Many files",
};

void ExpectExamplesOf(const std::string& text,
                      const std::vector<std::string>& present,
                      const std::vector<std::string>& absent) {
  for (const std::string& line : present) {
    EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line;
  }
  for (const std::string& line : absent) {
    EXPECT_EQ(text.find(line), std::string::npos) << "out of place: " << line;
  }
}

TEST(ManualPage, ShowsThePosixExamples) {
  if (std::string(KOVREL_MANDOC).empty()) {
    GTEST_SKIP() << "mandoc not installed";
  }
  const test::RunResult rendered = RunProgram(
      KOVREL_MANDOC, {"-T", "ascii", "-O", "width=100", KOVREL_MAN_PAGE});
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  // Bold comes as overstrike ("X<BS>X"): keep the letters.
  std::string text;
  for (char c : rendered.out) {
    if (c == '\b') {
      text.pop_back();
    } else {
      text += c;
    }
  }
  ExpectExamplesOf(text, kPosixOnly, kWindowsOnly);
  ExpectExamplesOf(text, kBoth, {});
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

// The footer's last line names the program and its version, the one that
// names the packages.
void ExpectVersionInFooter(const std::string& text) {
  const std::string expected = "kovrel " KOVREL_VERSION " ";
  std::size_t end = text.find_last_not_of("\r\n");
  ASSERT_NE(end, std::string::npos);
  const std::size_t start = text.rfind('\n', end) + 1;
  const std::string footer = text.substr(start, end + 1 - start);
  EXPECT_EQ(footer.find(expected), 0u) << footer;
}

TEST(ManualPage, FooterNamesTheVersion) {
  if (std::string(KOVREL_MANDOC).empty()) {
    GTEST_SKIP() << "mandoc not installed";
  }
  const test::RunResult rendered =
      RunProgram(KOVREL_MANDOC, {"-T", "ascii", KOVREL_MAN_PAGE});
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  ExpectVersionInFooter(rendered.out);
}

TEST(ManualText, FooterNamesTheVersion) {
  if (std::string(KOVREL_MANUAL_TEXT).empty()) {
    GTEST_SKIP() << "no renderer, no text manual";
  }
  ExpectVersionInFooter(test::ReadWholeFile(KOVREL_MANUAL_TEXT));
}

TEST(ManualText, ShowsTheWindowsExamples) {
  if (std::string(KOVREL_MANUAL_TEXT).empty()) {
    GTEST_SKIP() << "no renderer, no text manual";
  }
  const std::string text = test::ReadWholeFile(KOVREL_MANUAL_TEXT);
  ExpectExamplesOf(text, kWindowsOnly, kPosixOnly);
  ExpectExamplesOf(text, kBoth, {});
}

}  // namespace
}  // namespace kovrel
