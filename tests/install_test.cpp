// `cmake --install` into a scratch prefix: exactly the program and its
// manual page land there, and the installed program works.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"
#include "test_files.h"

namespace kovrel {
namespace {

using test::RunProgram;
using test::ScratchDir;

std::vector<std::string> FilesUnder(const std::string& root) {
  std::vector<std::string> files;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) {
      files.push_back(
          std::filesystem::relative(entry.path(), root).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Install, ProgramAndManualPageUnderThePrefix) {
  ScratchDir prefix;
  const test::RunResult install =
      RunProgram(KOVREL_CMAKE, {"--install", KOVREL_BUILD_DIR, "--config",
                                KOVREL_CONFIG, "--prefix", prefix.path()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  EXPECT_EQ(FilesUnder(prefix.path()),
            (std::vector<std::string>{"bin/kovrel", "share/man/man1/kovrel.1"}));
  EXPECT_EQ(test::ReadWholeFile(prefix.path() + "/share/man/man1/kovrel.1"),
            test::ReadWholeFile(KOVREL_MAN_PAGE));

  const std::string program = prefix.path() + "/bin/kovrel";
  const test::RunResult usage = RunProgram(program, {});
  EXPECT_EQ(usage.out,
            "convert JIS in text to SJIS\r\n"
            "usage: >kovrel intext\r\n"
            "print converted text to stdout\r\n");
  EXPECT_EQ(usage.status, 1);

  ScratchDir dir;
  const std::string mail = dir.Write("mail.txt", "\x1b$B0!\x1b(B\n");
  const test::RunResult converted = RunProgram(program, {mail});
  EXPECT_EQ(converted.out, "\x88\x9f\r\n");
  EXPECT_EQ(converted.status, 0);
}

}  // namespace
}  // namespace kovrel
