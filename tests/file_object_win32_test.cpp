// FileObject over the real Windows calls: the backslash as separator.
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "fileio/file_object.h"
#include "test_files.h"

namespace kovrel {
namespace {

using test::ScratchDir;

constexpr std::uint32_t kInMemoryText = OpenInMemory | OpenText | ShareRead;

class CurrentDirScope {
 public:
  explicit CurrentDirScope(const std::string& dir)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CurrentDirScope() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

std::string FirstLine(FileObject& file) {
  char buffer[64];
  file.ReadLine(buffer, sizeof buffer);
  return buffer;
}

TEST(FileObjectWin32, NameWithBackslashesOpens) {
  ScratchDir dir;
  dir.MakeDir("a");
  dir.Write("a/b.txt", "in a\n");
  FileObject file;
  ASSERT_EQ(file.Open((dir.path() + "\\a\\b.txt").c_str(), kInMemoryText), 1);
  EXPECT_EQ(FirstLine(file), "in a");
}

TEST(FileObjectWin32, RetryPutsDotDotBackslashBeforeTheName) {
  ScratchDir dir;
  dir.MakeDir("x");
  dir.Write("x/mail.txt", "one up\n");
  CurrentDirScope cwd(dir.MakeDir("sub"));
  FileObject file;
  ASSERT_EQ(file.Open("x\\mail.txt", kInMemoryText), 1);
  EXPECT_EQ(FirstLine(file), "one up");
}

}  // namespace
}  // namespace kovrel
