// kovrel.exe carries the version resource that Explorer's Properties and
// wmic datafile show, read back from the built program with the version
// calls that Explorer reads it with.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kovrel {
namespace {

std::wstring Widen(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

std::vector<unsigned char> VersionBlock() {
  const std::wstring program = Widen(KOVREL_WINDOWS_PROGRAM);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  if (size == 0) {
    ADD_FAILURE() << KOVREL_WINDOWS_PROGRAM
                  << " has no version resource (error " << GetLastError()
                  << ")";
    return {};
  }
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoW(program.c_str(), 0, size, block.data())) {
    ADD_FAILURE() << "GetFileVersionInfoW failed: " << GetLastError();
    return {};
  }
  return block;
}

// The first line of LICENSE that starts with "Copyright ".
std::string CopyrightLine() {
  std::ifstream license(KOVREL_LICENSE);
  std::string line;
  while (std::getline(license, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.rfind("Copyright ", 0) == 0) {
      return line;
    }
  }
  ADD_FAILURE() << "no copyright line in " << KOVREL_LICENSE;
  return "";
}

// The block of strings in the language and code page that the resource's
// translation names, which is where Explorer looks.
std::wstring StringBlockPath(std::vector<unsigned char>& block) {
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value,
                      &length) ||
      length < 4) {
    ADD_FAILURE() << "no translation";
    return L"";
  }
  const auto* pair = static_cast<const WORD*>(value);
  // U.S. English, Unicode.
  EXPECT_EQ(pair[0], 0x0409);
  EXPECT_EQ(pair[1], 1200);
  char name[9];
  std::snprintf(name, sizeof name, "%04x%04x", pair[0], pair[1]);
  return L"\\StringFileInfo\\" + Widen(name) + L"\\";
}

TEST(VersionResource, NamesTheVersionDescriptionAndCopyright) {
  std::vector<unsigned char> block = VersionBlock();
  ASSERT_FALSE(block.empty());
  const std::wstring strings = StringBlockPath(block);
  ASSERT_FALSE(strings.empty());
  struct Case {
    const wchar_t* name;
    std::string expected;
  };
  const Case cases[] = {
      {L"FileVersion", KOVREL_VERSION},
      {L"ProductVersion", KOVREL_VERSION},
      {L"FileDescription", KOVREL_DESCRIPTION},
      {L"LegalCopyright", CopyrightLine()},
      {L"ProductName", "kovrel"},
      {L"OriginalFilename", "kovrel.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Widen(c.expected).c_str());
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), (strings + c.name).c_str(), &value,
                               &length))
        << "no string of that name";
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)),
              Widen(c.expected));
  }
}

TEST(VersionResource, NumbersAreTheVersion) {
  std::vector<unsigned char> block = VersionBlock();
  ASSERT_FALSE(block.empty());
  unsigned major = 0, minor = 0, patch = 0;
  ASSERT_EQ(std::sscanf(KOVREL_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const DWORD high = (major << 16) | minor;
  const DWORD low = patch << 16;
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

}  // namespace
}  // namespace kovrel
