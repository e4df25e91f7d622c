// The memory image as FileObject shows it to code that reads it directly:
// the file's bytes, then zero bytes that may be read, and the position that
// ReadLine, Seek and the advance past bytes read directly move.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "fileio/file_object.h"
#include "test_files.h"

namespace kovrel {
namespace {

constexpr std::uint32_t kMemoryFlags = OpenInMemory | OpenText | ShareRead;

std::string Bytes(std::size_t size) {
  std::string bytes(size, 0);
  for (std::size_t i = 0; i < size; ++i) {
    // Never 0, so that a block left unfilled shows.
    bytes[i] = static_cast<char>(1 + (i * 7 + i / 4096) % 251);
  }
  return bytes;
}

// The system's page size; it is not 4 KiB everywhere (64-bit ARM systems
// run with 16 or 64 KiB pages too).
std::size_t PageSize() {
#if defined(_WIN32)
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
#endif
}

// The transparent huge page size where the system states it, else 0.
std::size_t HugePageSize() {
  std::ifstream file("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
  std::size_t size = 0;
  return file >> size ? size : 0;
}

// Sizes whose block (a 64-byte header, the data, the slack) ends just
// before, at and after a page boundary, and the same around huge pages
// where the system has them and files of a few of them are quick to write.
std::vector<std::size_t> SizesAroundPages() {
  const std::size_t page = PageSize();
  const std::size_t block = 64 + kImageSlack;
  std::vector<std::size_t> sizes = {
      1,    63,          page - block - 1, page - block, page - block + 1,
      page, 2 * page + 1};
  const std::size_t huge = HugePageSize();
  if (huge != 0 && huge <= (std::size_t{32} << 20)) {
    sizes.insert(sizes.end(), {huge - block - 1, huge - block, huge - block + 1,
                               huge, 2 * huge + page + 1});
  }
  return sizes;
}

TEST(MemoryImage, HoldsTheFileThenZeroSlack) {
  for (const std::size_t size : SizesAroundPages()) {
    test::ScratchDir dir;
    const std::string bytes = Bytes(size);
    const std::string path = dir.Write("in.txt", bytes);
    FileObject file;
    ASSERT_EQ(file.Open(path.c_str(), kMemoryFlags), 1) << size;
    const MemoryImageView image = file.MemoryImage();
    ASSERT_NE(image.data, nullptr) << size;
    EXPECT_EQ(image.size, size);
    EXPECT_EQ(image.position, 0u);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(image.data), size) ==
                bytes)
        << size;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data) + size,
                          kImageSlack),
              std::string(kImageSlack, '\0'))
        << size;
  }
}

TEST(MemoryImage, PositionFollowsReadLineAndSeek) {
  test::ScratchDir dir;
  const std::string path = dir.Write("in.txt", "one\r\ntwo\nthree\n");
  FileObject file;
  ASSERT_EQ(file.Open(path.c_str(), kMemoryFlags), 1);
  char line[16];
  file.ReadLine(line, sizeof line);
  EXPECT_EQ(file.MemoryImage().position, 5u);
  file.Seek(4, 1);
  EXPECT_EQ(file.MemoryImage().position, 9u);
  EXPECT_EQ(file.ReadLine(line, sizeof line), 6u);
  EXPECT_STREQ(line, "three");
  const MemoryImageView image = file.MemoryImage();
  EXPECT_EQ(image.position, 15u);
  EXPECT_EQ(image.size, 15u);
}

TEST(MemoryImage, AdvanceStopsAtTheSizeAndNeverMovesBack) {
  test::ScratchDir dir;
  const std::string path = dir.Write("ten.txt", "0123456789");
  struct Case {
    const char* what;
    std::int32_t from;
    std::size_t count;
    std::uint32_t position;
  };
  std::vector<Case> cases = {
      {"by nothing", 2, 0, 2},
      {"within", 2, 3, 5},
      {"to the end", 2, 8, 10},
      {"one past the end", 2, 9, 10},
      {"at the end", 10, 1, 10},
      // A 32-bit sum would wrap round to before the start position.
      {"by 2^32 - 2", 2, 0xFFFFFFFEu, 10},
      {"by 2^32 - 1", 2, 0xFFFFFFFFu, 10},
      {"by the most a count holds", 2, SIZE_MAX, 10},
  };
  if constexpr (sizeof(std::size_t) > 4) {
    // Cut to 32 bits, the count would be 1.
    cases.push_back({"by 2^32 + 1", 2, std::size_t{0xFFFFFFFFu} + 2, 10});
  }
  for (const Case& c : cases) {
    FileObject file;
    ASSERT_EQ(file.Open(path.c_str(), kMemoryFlags), 1);
    ASSERT_EQ(file.Seek(c.from, 0), static_cast<std::uint32_t>(c.from));
    file.AdvanceInImage(c.count);
    EXPECT_EQ(file.MemoryImage().position, c.position) << c.what;
    // The reads go on from there.
    char next = 0;
    const std::uint32_t got = file.Read(&next, 1);
    if (c.position < 10) {
      EXPECT_EQ(got, 1u) << c.what;
      EXPECT_EQ(next, static_cast<char>('0' + c.position)) << c.what;
    } else {
      EXPECT_EQ(got, 0u) << c.what;
      EXPECT_EQ(file.IsAtEnd(), 1) << c.what;
    }
  }
}

TEST(MemoryImage, AdvanceLeavesAFileWithoutAnImageAlone) {
  test::ScratchDir dir;
  const std::string empty = dir.Write("empty.txt", "");
  const std::string text = dir.Write("text.txt", "text\n");
  FileObject file;
  file.AdvanceInImage(3);
  EXPECT_EQ(file.GetPosition(), 0xFFFFFFFFu) << "never opened";
  ASSERT_EQ(file.Open(empty.c_str(), kMemoryFlags), 1);
  file.AdvanceInImage(3);
  EXPECT_EQ(file.GetPosition(), 0u) << "empty file";
  EXPECT_EQ(file.IsAtEnd(), 1) << "empty file";
  // Through the handle, the offset of the file is not the image's to move.
  ASSERT_EQ(file.Open(text.c_str(), ShareRead), 1);
  file.AdvanceInImage(3);
  EXPECT_EQ(file.GetPosition(), 0u) << "read through the handle";
  char first = 0;
  EXPECT_EQ(file.Read(&first, 1), 1u);
  EXPECT_EQ(first, 't');
}

TEST(MemoryImage, NoneWithoutAnImage) {
  test::ScratchDir dir;
  const std::string empty = dir.Write("empty.txt", "");
  const std::string text = dir.Write("text.txt", "text\n");
  FileObject file;
  const auto expectNone = [&file](const char* what) {
    const MemoryImageView image = file.MemoryImage();
    EXPECT_EQ(image.data, nullptr) << what;
    EXPECT_EQ(image.size, 0u) << what;
    EXPECT_EQ(image.position, 0u) << what;
  };
  expectNone("never opened");
  ASSERT_EQ(file.Open(empty.c_str(), kMemoryFlags), 1);
  expectNone("empty file");
  ASSERT_EQ(file.Open(text.c_str(), OpenText | OpenReadWrite | ShareRead), 1);
  expectNone("opened for writing");
  ASSERT_EQ(file.Open(text.c_str(), kMemoryFlags), 1);
  file.Close();
  expectNone("closed");
}

}  // namespace
}  // namespace kovrel
