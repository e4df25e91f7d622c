/*
 * Checks how FileObject moves its position and transfers bytes, both in memory mode and through a
 * file handle. Seek, Read, Write and WriteText share one position, so the order of calls in a test
 * decides what each one sees. Written files are read back once the object is closed or out of
 * scope. The two modes differ for a seek outside the file, and memory mode refuses writes.
 */
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "fileio/file_object.h"
#include "test_files.h"

namespace kovrel {
namespace {

using test::ReadWholeFile;
using test::ScratchDir;
using namespace std::string_literals;

constexpr std::uint32_t kAll = 0xFFFFFFFFu;
// Without OpenKeepExisting an existing file is emptied, so a test can reuse one path.
constexpr std::uint32_t kCreateForWriting = OpenCreate | OpenWrite | ShareRead;

// 100 bytes, each one its own offset, so that what is read shows where.
std::string Hundred() {
  std::string bytes(100, '\0');
  for (int i = 0; i < 100; ++i) {
    bytes[i] = static_cast<char>(i);
  }
  return bytes;
}

// The result and the position are kept apart because a refused seek returns 0xFFFFFFFF but leaves
// the position alone.
struct SeekStep {
  std::int32_t offset;
  int origin;
  std::uint32_t result;
  std::uint32_t positionAfter;
};

// Each step starts where the one before it stopped, so inserting or reordering steps changes the
// expected values of later relative ones.
void RunSeekSteps(FileObject& file, const SeekStep* steps, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const SeekStep& s = steps[i];
    EXPECT_EQ(file.Seek(s.offset, s.origin), s.result)
        << "step " << i << ": " << s.offset << " from " << s.origin;
    EXPECT_EQ(file.GetPosition(), s.positionAfter) << "step " << i;
  }
}

// The target is taken as an unsigned 32-bit number and held at the size. From 40, a step of -41
// gives -1, which wraps to 4294967295 and is held at 100; -100 from the end is exactly 0 and
// stays. An unknown origin moves nothing.
TEST(FileObjectSeek, MemoryModeWrapsAndHoldsAtTheSize) {
  ScratchDir dir;
  const std::string path = dir.Write("h.bin", Hundred());
  FileObject file;
  ASSERT_EQ(file.Open(path.c_str(), OpenInMemory | ShareRead), 1);
  const SeekStep steps[] = {
      {10, 0, 10, 10},     {5, 1, 15, 15},     {0, 2, 100, 100},
      {-10, 2, 90, 90},    {-30, 1, 60, 60},   {500, 0, 100, 100},
      {40, 0, 40, 40},     {-20, 0, 100, 100},  // before the start: wraps
      {40, 0, 40, 40},     {-41, 1, 100, 100}, {-100, 2, 0, 0},
      {-101, 2, 100, 100}, {7, 0, 7, 7},       {1, 3, kAll, 7},
      {1, -1, kAll, 7},
  };
  RunSeekSteps(file, steps, std::size(steps));
}

TEST(FileObjectSeek, HandleModeMovesTheFileOffset) {
  ScratchDir dir;
  const std::string path = dir.Write("h.bin", Hundred());
  FileObject file;
  ASSERT_EQ(file.Open(path.c_str(), ShareRead), 1);
  // The system allows a place past the end but refuses one before the start,
  // which leaves the offset where it was.
  const SeekStep steps[] = {
      {10, 0, 10, 10},     {5, 1, 15, 15},       {0, 2, 100, 100},
      {-10, 2, 90, 90},    {-30, 1, 60, 60},     {500, 0, 500, 500},
      {-20, 0, kAll, 500}, {-501, 1, kAll, 500}, {1, 3, kAll, 500},
      {-3, 2, 97, 97},
  };
  RunSeekSteps(file, steps, std::size(steps));
  char buffer[8] = {};
  // The last step left the offset at 97, so three bytes remain: 97, 98 and 99, or 0x61 to 0x63.
  EXPECT_EQ(file.Read(buffer, 8), 3u);
  EXPECT_EQ(std::string(buffer, 3), "\x61\x62\x63"s);
}

TEST(FileObjectRead, StopsAtTheEndInBothModes) {
  ScratchDir dir;
  const std::string path = dir.Write("h.bin", Hundred());
  for (std::uint32_t flags : {OpenInMemory | ShareRead, ShareRead}) {
    SCOPED_TRACE(flags);
    FileObject file;
    ASSERT_EQ(file.Open(path.c_str(), flags), 1);
    ASSERT_EQ(file.Seek(95, 0), 95u);
    // Twelve bytes leave seven '#' after the five that are read, enough to show a write past the
    // data.
    std::string buffer(12, '#');
    EXPECT_EQ(file.Read(buffer.data(), 6), 5u);  // one more than is left
    EXPECT_EQ(buffer, "\x5f\x60\x61\x62\x63#######"s) << "wrote past the data";
    EXPECT_EQ(file.GetPosition(), 100u);
    EXPECT_EQ(file.IsAtEnd(), 1);
    EXPECT_EQ(file.Read(buffer.data(), 10), 0u);
    EXPECT_EQ(file.Seek(0, 0), 0u);
    EXPECT_EQ(file.Read(buffer.data(), 4), 4u);
    EXPECT_EQ(buffer.substr(0, 4), "\0\1\2\3"s);
    EXPECT_EQ(file.GetPosition(), 4u);
  }
}

TEST(FileObjectWrite, WritesRawBytesAtTheOffset) {
  ScratchDir dir;
  const std::string path = dir.path() + "/out.bin";
  {
    FileObject file;
    ASSERT_EQ(file.Open(path.c_str(), kCreateForWriting), 1);
    EXPECT_EQ(file.Write("ab\n\0cd", 6), 6u);
    // Going back to 1 makes the next write replace the 'b' in place; the bytes after it stay.
    EXPECT_EQ(file.Seek(1, 0), 1u);
    EXPECT_EQ(file.Write("X", 1), 1u);
    // A write of no bytes gives 0, the same value as a refused write.
    EXPECT_EQ(file.Write("", 0), 0u);
  }
  EXPECT_EQ(ReadWholeFile(path), "aX\n\0cd"s);  // no CR added, NUL kept
}

TEST(FileObjectWrite, MemoryModeIsReadOnly) {
  ScratchDir dir;
  const std::string path = dir.Write("in.txt", "abc\n");
  FileObject file;
  ASSERT_EQ(file.Open(path.c_str(), OpenInMemory | OpenText | ShareRead), 1);
  EXPECT_EQ(file.Write("xyz", 3), 0u);
  EXPECT_EQ(file.WriteText("xyz\n"), 0u);
  // The file is closed before its contents are compared.
  file.Close();
  EXPECT_EQ(ReadWholeFile(path), "abc\n");
}

TEST(FileObjectWriteText, PutsCrBeforeEveryLf) {
  struct Case {
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"a\nb\n", "a\r\nb\r\n"},
      {"\n\n\n", "\r\n\r\n\r\n"},
      {"x\r\ny", "x\r\r\ny"},  // an existing CR LF gets its own CR as well
      {"lone\rcr", "lone\rcr"},
      {"no line end", "no line end"},
      {"", ""},
  };
  ScratchDir dir;
  const std::string path = dir.path() + "/out.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    {
      FileObject file;
      ASSERT_EQ(file.Open(path.c_str(), kCreateForWriting), 1);
      // The result counts the bytes written, added CRs included: "a\nb\n" has 4 characters and
      // gives 6.
      EXPECT_EQ(file.WriteText(c.text.c_str()), c.written.size());
    }
    EXPECT_EQ(ReadWholeFile(path), c.written);
  }
}

TEST(FileObjectWriteText, FollowsEarlierWritesAndStopsAtTheTerminator) {
  ScratchDir dir;
  const std::string path = dir.path() + "/out.txt";
  {
    FileObject file;
    ASSERT_EQ(file.Open(path.c_str(), kCreateForWriting), 1);
    EXPECT_EQ(file.WriteText("one\n"), 5u);
    EXPECT_EQ(file.Write("|", 1), 1u);
    EXPECT_EQ(file.WriteText("two\n\0three\n"), 5u);
    // 5 + 1 + 5 bytes: the CRs count towards the position, and "three" after the NUL is not
    // written.
    EXPECT_EQ(file.GetPosition(), 11u);
  }
  EXPECT_EQ(ReadWholeFile(path), "one\r\n|two\r\n");
}

TEST(FileObjectTransfer, ClosedObjectDoesNothing) {
  FileObject file;
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // 0 is also a valid position, so Seek's result can't reveal a closed object; GetPosition can,
  // with 0xFFFFFFFF.
  EXPECT_EQ(file.Seek(10, 0), 0u);
  EXPECT_EQ(file.Seek(10, 3), 0u);  // closed wins over a wrong origin
  EXPECT_EQ(file.Read(buffer, 4), 0u);
  // Read leaves the buffer untouched here, unlike ReadLine, which empties it even when closed.
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(file.Write("abc", 3), 0u);
  EXPECT_EQ(file.WriteText("abc\n"), 0u);
  EXPECT_EQ(file.WriteText(""), 0u);
}

}  // namespace
}  // namespace kovrel
