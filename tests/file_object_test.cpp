#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/file_object.h"
#include "test_files.h"

namespace kovrel {
namespace {

using test::ScratchDir;
using test::WorkingDirScope;
using namespace std::string_literals;

// The share bit is required: an open without one fails, as a test below shows.
constexpr std::uint32_t kInMemoryText = OpenInMemory | OpenText | ShareRead;

// Reads lines until the end, as the program's loop does.
std::vector<std::string> ReadAllLines(FileObject& file,
                                      std::uint32_t capacity) {
  std::vector<std::string> lines;
  // The extra byte past the capacity is a sentinel that shows an overrun.
  std::vector<char> buffer(capacity + 1, '\x7f');
  // A reader that never reports the end fails the comparison after 1000 passes instead of hanging
  // the test.
  for (int guard = 0; guard < 1000; ++guard) {
    const std::uint32_t n = file.ReadLine(buffer.data(), capacity);
    EXPECT_EQ(buffer[capacity], '\x7f') << "wrote past the capacity";
    EXPECT_EQ(std::string(buffer.data()).size() + 1, n);
    // Both conditions are needed. An empty line in the middle gives 1 before the end, and the last
    // line of "last lf\n" leaves the file at its end but gives 8. An empty line at the very end
    // would be dropped, so no case has one.
    if (n <= 1 && file.IsAtEnd()) {
      break;
    }
    lines.emplace_back(buffer.data());
  }
  return lines;
}

// CR, LF, CR LF and NUL each end a line. In "cr cr lf\r\r\n" the first CR ends the text and the CR
// LF after it ends an empty line. The s suffix keeps the embedded NULs in the strings.
TEST(FileObjectReadLine, RecognisesEveryLineEnd) {
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  };
  // The file's last byte ends its line whatever it is: a CR there has no
  // LF after it to wait for.
  const Case cases[] = {
      {"lf\ncrlf\r\ncr\rnul\0cr cr lf\r\r\nlast"s,
       {"lf", "crlf", "cr", "nul", "cr cr lf", "", "last"}},
      {"last lf\n", {"last lf"}},
      {"last cr lf\r\n", {"last cr lf"}},
      {"last cr\r", {"last cr"}},
      {"last nul\0"s, {"last nul"}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const std::string path = dir.Write("ends.txt", c.content);
    FileObject file;
    ASSERT_EQ(file.Open(path.c_str(), kInMemoryText), 1);
    EXPECT_EQ(ReadAllLines(file, 4096), c.lines);
    EXPECT_EQ(file.IsAtEnd(), 1);
  }
}

TEST(FileObjectReadLine, SplitsLinesThatDoNotFit) {
  ScratchDir dir;
  const std::string path = dir.Write("word.txt", "abcd\n");
  FileObject file;
  ASSERT_EQ(file.Open(path.c_str(), kInMemoryText), 1);
  char buffer[3];
  // Capacity 3 holds two characters and the terminator, so "abcd" comes back as "ab" and "cd". The
  // LF isn't consumed with "cd", which is why the file isn't at its end yet and one more, empty,
  // line follows.
  EXPECT_EQ(file.ReadLine(buffer, 3), 3u);
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(file.ReadLine(buffer, 3), 3u);
  EXPECT_STREQ(buffer, "cd");
  EXPECT_EQ(file.IsAtEnd(), 0);
  EXPECT_EQ(file.ReadLine(buffer, 3), 1u);  // the LF
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(file.IsAtEnd(), 1);
  EXPECT_EQ(file.ReadLine(buffer, 3), 1u);  // past the end: empty lines
}

// With no room for a character the position stays at 0, so a loop with this capacity would make no
// progress.
TEST(FileObjectReadLine, CapacityOneStoresOnlyTheTerminator) {
  ScratchDir dir;
  const std::string path = dir.Write("a.txt", "a");
  FileObject file;
  ASSERT_EQ(file.Open(path.c_str(), kInMemoryText), 1);
  char buffer[1] = {'x'};
  EXPECT_EQ(file.ReadLine(buffer, 1), 1u);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(file.GetPosition(), 0u);
}

TEST(FileObjectReadLine, StoresNothingOutsideMemoryMode) {
  // Lines come from the memory image alone: without the text flag none is
  // read, and a text file opened for writing is used through its handle,
  // where every line is empty.
  struct Case {
    const char* name;
    bool open;
    std::uint32_t flags;
    std::uint32_t returned;
  };
  const Case cases[] = {
      {"closed", false, 0, 0},
      {"in memory without the text flag", true, OpenInMemory | ShareRead, 0},
      {"text with write access", true, OpenText | OpenWrite | ShareRead, 1},
      {"text with read and write access", true,
       OpenText | OpenReadWrite | ShareRead, 1},
  };
  ScratchDir dir;
  const std::string path = dir.Write("a.txt", "abc\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileObject file;
    if (c.open) {
      ASSERT_EQ(file.Open(path.c_str(), c.flags), 1);
    }
    char buffer[8] = "xyz";
    EXPECT_EQ(file.ReadLine(buffer, 8), c.returned);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(file.NextLineInImage(8).data, nullptr);
  }
}

TEST(FileObjectOpen, EmptyFileOpensAndIsAtEnd) {
  ScratchDir dir;
  const std::string path = dir.Write("empty.txt", "");
  FileObject file;
  ASSERT_EQ(file.Open(path.c_str(), kInMemoryText), 1);
  char buffer[8] = "xyz";
  EXPECT_EQ(file.ReadLine(buffer, 8), 1u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(file.IsAtEnd(), 1);
  // Length 0 tells an empty file from a failed open, which gives 0xFFFFFFFF.
  EXPECT_EQ(file.GetLength(), 0u);
}

TEST(FileObjectOpen, TriesTheParentDirectory) {
  ScratchDir dir;
  dir.Write("mail.txt", "from parent\n");
  const std::string sub = dir.MakeDir("sub");
  // Declared after the scratch folder, so it is destroyed first.
  WorkingDirScope cwd(sub);
  FileObject file;
  ASSERT_EQ(file.Open("mail.txt", kInMemoryText), 1);
  char buffer[32];
  file.ReadLine(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "from parent");
  // The path is the one that really opened, with the parent step in it, not the name passed to
  // Open.
  EXPECT_EQ(std::string(file.GetPath(buffer, sizeof buffer)),
            test::NativePath("../mail.txt"));
  EXPECT_STREQ(file.GetName(buffer, sizeof buffer), "mail.txt");
  EXPECT_STREQ(file.GetStem(buffer, sizeof buffer), "mail");
}

TEST(FileObjectOpen, CreateDoesNotTryTheParentDirectory) {
  ScratchDir dir;
  dir.MakeDir("x");
  dir.Write("x/mail.txt", "x");
  const std::string sub = dir.MakeDir("sub");
  WorkingDirScope cwd(sub);
  FileObject file;
  // "x/mail.txt" cannot be made here (there is no folder x), and one level
  // up it exists: only the open without OpenCreate may find it there.
  EXPECT_EQ(file.Open("x/mail.txt",
                      OpenCreate | OpenKeepExisting | OpenWrite | ShareRead),
            0);
  EXPECT_EQ(file.GetPosition(), 0xFFFFFFFFu);
  EXPECT_EQ(file.Open("x/mail.txt", OpenWrite | ShareRead), 1);
}

// The old file is given up before the flags are refused, so a failed Open doesn't keep the earlier
// file usable.
TEST(FileObjectOpen, NoShareBitFailsAfterClosingTheOpenFile) {
  ScratchDir dir;
  const std::string path = dir.Write("a.txt", "abc");
  FileObject file;
  ASSERT_EQ(file.Open(path.c_str(), kInMemoryText), 1);
  EXPECT_EQ(file.Open(path.c_str(), OpenInMemory | OpenText), 0);
  EXPECT_EQ(file.GetPosition(), 0xFFFFFFFFu);
  EXPECT_EQ(file.IsAtEnd(), 1);
}

// ShareNone has to be a bit of its own: with it the open succeeds, while the same flags without a
// share bit fail above.
TEST(FileObjectOpen, EachShareBitAloneOpens) {
  ScratchDir dir;
  const std::string path = dir.Write("a.txt", "abc");
  for (std::uint32_t share :
       {ShareNone, ShareRead, ShareWrite, ShareReadWrite}) {
    FileObject file;
    EXPECT_EQ(file.Open(path.c_str(), OpenInMemory | OpenText | share), 1)
        << share;
  }
}

TEST(FileObjectOpen, MissingFileAndDirectoryFail) {
  ScratchDir dir;
  const std::string sub = dir.MakeDir("folder");
  FileObject file;
  EXPECT_EQ(file.Open((dir.path() + "/none.txt").c_str(), kInMemoryText), 0);
  // POSIX lets a folder be opened for reading, so refusing one takes more than a successful system
  // call.
  EXPECT_EQ(file.Open(sub.c_str(), kInMemoryText), 0);
  EXPECT_EQ(file.GetLength(), 0xFFFFFFFFu);
}

TEST(FileObjectOpen, CreateMakesAndTruncatesTheFile) {
  ScratchDir dir;
  const std::string path = dir.Write("a.txt", "old contents");
  {
    FileObject file;
    ASSERT_EQ(file.Open(path.c_str(),
                        OpenCreate | OpenKeepExisting | OpenWrite | ShareRead),
              1);
    EXPECT_EQ(file.GetLength(), 12u);
  }
  FileObject file;
  ASSERT_EQ(file.Open(path.c_str(), OpenCreate | OpenWrite | ShareRead), 1);
  EXPECT_EQ(file.GetLength(), 0u);
}

TEST(FileObjectOpen, HandleModeReportsPositionAndEnd) {
  ScratchDir dir;
  const std::string path = dir.Write("a.txt", "abc");
  FileObject file;
  ASSERT_EQ(file.Open(path.c_str(), ShareRead), 1);
  EXPECT_EQ(file.GetPosition(), 0u);
  EXPECT_EQ(file.GetLength(), 3u);
  EXPECT_EQ(file.IsAtEnd(), 0);
}

TEST(FileObjectClose, ClosedObjectReportsFailureValues) {
  FileObject file;
  file.Close();
  EXPECT_EQ(file.GetPosition(), 0xFFFFFFFFu);
  EXPECT_EQ(file.GetLength(), 0xFFFFFFFFu);
  // A closed object counts as at its end, so a loop that waits for IsAtEnd stops.
  EXPECT_EQ(file.IsAtEnd(), 1);
}

}  // namespace
}  // namespace kovrel
