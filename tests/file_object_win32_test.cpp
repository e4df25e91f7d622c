// FileObject over the real Windows calls on a Japanese system (code page
// 932, as the test run sets it): the backslash separates, except where it
// is the second byte of a double-byte character.
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/code_page_startup.h"
#include "codepage/active_code_page.h"
#include "fileio/file_object.h"
#include "test_files.h"

namespace kovrel {
namespace {

using test::ScratchDir;

constexpr std::uint32_t kInMemoryText = OpenInMemory | OpenText | ShareRead;

class FileObjectWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    FixActiveCodePage();
    ASSERT_EQ(ActiveCodePage, 932u) << "the run must give code page 932";
  }

  std::string Name() {
    char buffer[64];
    return file_.GetName(buffer, sizeof buffer);
  }
  std::string Stem() {
    char buffer[64];
    return file_.GetStem(buffer, sizeof buffer);
  }
  std::string Path() {
    char buffer[512];
    return file_.GetPath(buffer, sizeof buffer);
  }
  std::string FirstLine() {
    char buffer[64];
    file_.ReadLine(buffer, sizeof buffer);
    return buffer;
  }

  ScratchDir dir_;
  FileObject file_;
};

TEST_F(FileObjectWin32, NameWithBackslashesOpens) {
  dir_.MakeDir("a");
  const std::string path = dir_.Write("a/b.txt", "in a\n");
  ASSERT_EQ(file_.Open(path.c_str(), kInMemoryText), 1);
  EXPECT_EQ(FirstLine(), "in a");
  EXPECT_EQ(Path(), path);
  EXPECT_EQ(Name(), "b.txt");
}

TEST_F(FileObjectWin32, RetryPutsDotDotBackslashBeforeTheName) {
  dir_.MakeDir("x");
  dir_.Write("x/mail.txt", "one up\n");
  test::WorkingDirScope cwd(dir_.MakeDir("sub"));
  ASSERT_EQ(file_.Open("x\\mail.txt", kInMemoryText), 1);
  EXPECT_EQ(FirstLine(), "one up");
  EXPECT_EQ(Path(), "..\\x\\mail.txt");
  EXPECT_EQ(Name(), "mail.txt");
}

TEST_F(FileObjectWin32, TrailByte5CIsNoSeparator) {
  // 0x95 0x5C is one kanji under 932: the system makes one file of that
  // name, and the name queries must not split it either.
  const std::string path = dir_.path() + "\\a\x95\x5C.txt";
  ASSERT_EQ(file_.Open(path.c_str(), OpenCreate | OpenWrite | ShareRead), 1);
  EXPECT_EQ(Name(), "a\x95\x5C.txt");
  EXPECT_EQ(Stem(), "a\x95\x5C");
  file_.Close();
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_TRUE(entry.is_regular_file());
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace kovrel
