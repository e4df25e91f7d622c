// The POSIX stand-in for the system file calls, where FileObject depends on
// a detail of their contract.
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fileio/system_file.h"
#include "test_files.h"

namespace kovrel {
namespace {

sys::HANDLE Open(const std::string& name) {
  return sys::CreateFileA(name.c_str(), sys::GENERIC_READ, sys::FILE_SHARE_READ,
                          nullptr, sys::OPEN_EXISTING,
                          sys::FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(SystemReadFile, ShortReadAtTheEndSucceedsWithTheBytesThereWere) {
  // FileObject relies on this to see that the file was shorter than its
  // size: the call succeeds and counts what it delivered.
  test::ScratchDir dir;
  const std::string path = dir.Write("five.txt", "12345");
  sys::HANDLE file = Open(path);
  ASSERT_NE(file, sys::INVALID_HANDLE_VALUE);
  char buffer[16];
  sys::DWORD got = 99;
  EXPECT_EQ(sys::ReadFile(file, buffer, sizeof buffer, &got, nullptr), 1);
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(sys::CloseHandle(file), 1);
}

TEST(SystemGetFileType, TellsADiskFileFromADeviceOrAPipe) {
  // Memory mode loads only what is FILE_TYPE_DISK; every other kind opens
  // and must be told apart here.
  test::ScratchDir dir;
  const std::string regular = dir.Write("file.txt", "text\n");
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string name;
    sys::DWORD type;
  };
  const Case cases[] = {{regular, sys::FILE_TYPE_DISK},
                        {fifo, sys::FILE_TYPE_PIPE},
                        {"/dev/null", sys::FILE_TYPE_CHAR}};
  for (const Case& c : cases) {
    sys::HANDLE file = Open(c.name);
    ASSERT_NE(file, sys::INVALID_HANDLE_VALUE) << c.name;
    EXPECT_EQ(sys::GetFileType(file), c.type) << c.name;
    EXPECT_EQ(sys::CloseHandle(file), 1) << c.name;
  }
  EXPECT_EQ(sys::GetFileType(sys::INVALID_HANDLE_VALUE),
            sys::FILE_TYPE_UNKNOWN);
}

TEST(SystemCreateFileA, RefusesADirectory) {
  test::ScratchDir dir;
  EXPECT_EQ(Open(dir.path()), sys::INVALID_HANDLE_VALUE);
}

}  // namespace
}  // namespace kovrel
