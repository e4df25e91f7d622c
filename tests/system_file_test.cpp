// The POSIX stand-in for the system file calls, where FileObject depends on
// a detail of their contract.
#include <string>

#include <gtest/gtest.h>

#include "fileio/system_file.h"
#include "test_files.h"

namespace kovrel {
namespace {

TEST(SystemReadFile, ShortReadAtTheEndSucceedsWithTheBytesThereWere) {
  // FileObject relies on this to see that the file was shorter than its
  // size: the call succeeds and counts what it delivered.
  test::ScratchDir dir;
  const std::string path = dir.Write("five.txt", "12345");
  sys::HANDLE file = sys::CreateFileA(path.c_str(), sys::GENERIC_READ,
                                      sys::FILE_SHARE_READ, nullptr,
                                      sys::OPEN_EXISTING,
                                      sys::FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, sys::INVALID_HANDLE_VALUE);
  char buffer[16];
  sys::DWORD got = 99;
  EXPECT_EQ(sys::ReadFile(file, buffer, sizeof buffer, &got, nullptr), 1);
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(sys::CloseHandle(file), 1);
}

}  // namespace
}  // namespace kovrel
