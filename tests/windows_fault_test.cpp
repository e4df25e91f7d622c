// The Windows edges of failure: a reader that went away, devices that
// have no size to load, and a file larger than a 32-bit program's first
// 2 GiB of address space can hold in one block.
#include <cerrno>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "app/standard_output.h"
#include "fileio/file_object.h"
#include "test_files.h"

namespace kovrel {
namespace {

TEST(WriteError, PipeAndDiskCodesGetTheirOwnReason) {
  struct Case {
    DWORD error;
    int expected;
  };
  const Case cases[] = {
      {ERROR_BROKEN_PIPE, EPIPE},        {ERROR_NO_DATA, EPIPE},
      {ERROR_PIPE_NOT_CONNECTED, EPIPE}, {ERROR_DISK_FULL, ENOSPC},
      {ERROR_HANDLE_DISK_FULL, ENOSPC},  {ERROR_INVALID_HANDLE, EBADF},
      {ERROR_ACCESS_DENIED, EIO},        {ERROR_GEN_FAILURE, EIO},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrnoFromWriteError(c.error), c.expected) << c.error;
  }
}

// Standard output replaced by `handle` for the scope's lifetime.
class StandardOutputScope {
 public:
  explicit StandardOutputScope(HANDLE handle)
      : saved_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    SetStdHandle(STD_OUTPUT_HANDLE, handle);
  }
  ~StandardOutputScope() { SetStdHandle(STD_OUTPUT_HANDLE, saved_); }
  StandardOutputScope(const StandardOutputScope&) = delete;
  StandardOutputScope& operator=(const StandardOutputScope&) = delete;

 private:
  HANDLE saved_;
};

// Wine reports ERROR_NO_DATA here; a POSIX pipe under it, as the program
// tests give kovrel.exe, reports ERROR_PIPE_NOT_CONNECTED.
TEST(WriteError, PipeWithoutReaderIsABrokenPipe) {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
  CloseHandle(reader);
  int result = 0;
  DWORD lastError = 0;
  {
    StandardOutputScope scope(writer);
    result = WriteStandardOutput(nullptr, "text\r\n", 6);
    lastError = GetLastError();
  }
  CloseHandle(writer);
  EXPECT_EQ(result, EPIPE) << "GetLastError " << lastError;
}

constexpr std::uint32_t kInMemoryText = OpenInMemory | OpenText | ShareRead;

TEST(Device, CannotBeLoadedButOpensThroughItsHandle) {
  FileObject file;
  EXPECT_EQ(file.Open("NUL", kInMemoryText), 0);
  EXPECT_EQ(file.Open("NUL", OpenInMemory | ShareRead), 0);
  char line[8] = "x";
  EXPECT_EQ(file.ReadLine(line, sizeof line), 0u);  // closed after the failure
  ASSERT_EQ(file.Open("NUL", ShareRead), 1);
  char buffer[4];
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
  ASSERT_EQ(file.Open("NUL", OpenWrite | ShareRead), 1);
  EXPECT_EQ(file.Write("abc", 3), 3u);
}

TEST(SizeZeroWithContent, IsNotLoadedAsEmpty) {
  // Wine shows the host's procfs on drive Z:, files of size 0 with text.
  const char* path = "Z:\\proc\\cpuinfo";
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << path << " does not exist here";
  }
  FileObject file;
  EXPECT_EQ(file.Open(path, kInMemoryText), 0);
}

// A program without the larger address space holds about 600 MiB in one
// block; with it, about 1.8 GiB under wine. The file is sparse, and its
// image lives only while the test runs.
TEST(LargeFile, OfOneGiBIsLoadedWhole) {
  constexpr std::uint32_t kSize = std::uint32_t{1} << 30;
  test::ScratchDir dir;
  const std::string path = dir.Write("large.txt", "");
  {
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = kSize;
    const bool sized = SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) &&
                       SetEndOfFile(handle);
    CloseHandle(handle);
    ASSERT_TRUE(sized);
  }
  FileObject file;
  ASSERT_EQ(file.Open(path.c_str(), kInMemoryText), 1);
  const MemoryImageView image = file.MemoryImage();
  ASSERT_NE(image.data, nullptr);
  EXPECT_EQ(image.size, kSize);
  EXPECT_EQ(image.data[kSize - 1], 0);
  file.Close();
}

}  // namespace
}  // namespace kovrel
