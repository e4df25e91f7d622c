// The memory image as FileObject shows it to code that reads it directly:
// the file's bytes, then zero bytes that may be read, and the position that
// ReadLine and Seek move.
#include <cstddef>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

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

TEST(MemoryImage, HoldsTheFileThenZeroSlack) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  // Around the page and huge page sizes, where the block is rounded.
  for (const std::size_t size :
       {std::size_t{1}, std::size_t{63}, std::size_t{4096}, kHugePage - 129,
        kHugePage - 128, kHugePage - 127, kHugePage, 2 * kHugePage + 4097}) {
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
