#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "code_page_scope.h"
#include "fileio/file_object.h"
#include "test_files.h"

namespace kovrel {
namespace {

using test::CodePageScope;
using test::kOtherCodePage;
using test::kOtherRanges;
using test::ScratchDir;
using namespace std::string_literals;

// A file at `entry` (below a scratch folder, made with its folders) opened
// through its handle.
class PathQueryTest : public ::testing::Test {
 protected:
  // Returns the full path opened.
  std::string OpenEntry(const std::string& entry) {
    file_.Close();  // Windows refuses to rewrite a file that is held open
    const std::size_t slash = entry.rfind('/');
    if (slash != std::string::npos) {
      dir_.MakeDir(entry.substr(0, slash));
    }
    const std::string path = dir_.Write(entry, "x");
    EXPECT_EQ(file_.Open(path.c_str(), ShareRead), 1) << path;
    return path;
  }

  ScratchDir dir_;
  FileObject file_;
};

TEST_F(PathQueryTest, NameAndStemUnderEachCodePage) {
  struct Case {
    std::uint32_t codePage;
    const char* entry;
    const char* name;
    const char* stem;
  };
  // A lead byte takes the next byte with it, even when that is the
  // separator or a dot (as 0x95 0x5C under 932 holds the backslash). Each
  // "/" stands for the system's separator.
  const Case cases[] = {
      {0, "plain.txt", "plain.txt", "plain"},
      {932, "sub/x.tar.gz", "x.tar.gz", "x.tar"},
      {932, "sub/.profile", ".profile", ""},
      {932, "sub/README", "README", "README"},
      {932, "sub/a.", "a.", "a"},
      {932, "\x95/k.txt", "\x95/k.txt", "\x95/k"},
      {0, "\x95/k.txt", "k.txt", "k"},
      {1361, "\x95/k.txt", "\x95/k.txt", "\x95/k"},
      {932, "\xD5/k.txt", "k.txt", "k"},
      {936, "\xD5/k.txt", "\xD5/k.txt", "\xD5/k"},
      {1361, "\xD5/k.txt", "k.txt", "k"},
      {kOtherCodePage, "\xD5/k.txt", "\xD5/k.txt", "\xD5/k"},
      {kOtherCodePage, "\x95/k.txt", "k.txt", "k"},
      {932, "sub/a.b\x95.c", "a.b\x95.c", "a"},  // the last dot is a trail byte
      {0, "sub/a.b\x95.c", "a.b\x95.c", "a.b\x95"},
      {932, "sub/x.y\x95", "x.y\x95", "x"},  // a lead byte last of all
      {932, "\x95\x95/\x81/n.c", "\x81/n.c", "\x81/n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code page "s + std::to_string(c.codePage) + ", " + c.entry);
    const CodePageScope scope(c.codePage, kOtherRanges, sizeof kOtherRanges);
    const std::string path = OpenEntry(c.entry);
    char buffer[64];
    EXPECT_EQ(file_.GetName(buffer, sizeof buffer), buffer);
    EXPECT_EQ(std::string(buffer), test::NativePath(c.name));
    EXPECT_EQ(file_.GetStem(buffer, sizeof buffer), buffer);
    EXPECT_EQ(std::string(buffer), test::NativePath(c.stem));
    char whole[512];
    EXPECT_EQ(file_.GetPath(whole, sizeof whole), whole);
    EXPECT_EQ(std::string(whole), path);
  }
}

TEST_F(PathQueryTest, CapacityCutsAndZeroFillsWithinTheBuffer) {
  const CodePageScope scope(932);
  const std::string path = OpenEntry("x.tar.gz");
  using Query = char* (FileObject::*)(char*, std::uint32_t);
  struct Case {
    Query query;
    std::uint32_t capacity;
    std::string buffer;  // 12 bytes: the capacity, then guard bytes
  };
  const Case cases[] = {
      {&FileObject::GetName, 8, "x.tar.g\0####"s},
      {&FileObject::GetName, 4, "x.t\0########"s},
      {&FileObject::GetStem, 4, "x\0t\0########"s},
      {&FileObject::GetName, 11, "x.tar.gz\0\0\0#"s},  // zeros to the end
      {&FileObject::GetName, 1, "\0###########"s},
      {&FileObject::GetPath, 6, path.substr(0, 5) + "\0######"s},
  };
  for (const Case& c : cases) {
    std::string buffer(12, '#');
    (file_.*c.query)(buffer.data(), c.capacity);
    EXPECT_EQ(buffer, c.buffer) << "capacity " << c.capacity;
  }
}

TEST_F(PathQueryTest, StemOfACutLeadByteLooksNoFurther) {
  const CodePageScope scope(932);
  OpenEntry("q.r\x95\x40.txt");
  char buffer[64];
  EXPECT_STREQ(file_.GetStem(buffer, sizeof buffer), "q.r\x95\x40");
  // Cut after the lead byte, with a dot just past the buffer: the search
  // must stop at the terminator instead of taking it for a trail byte.
  std::string cut = "#####.#"s;
  file_.GetStem(cut.data(), 5);
  EXPECT_EQ(cut, "q\0r\x95\0.#"s);
}

TEST_F(PathQueryTest, ClosedObjectGivesEmptyStrings) {
  OpenEntry("a.txt");
  file_.Close();
  char buffer[8] = "abcdefg";
  EXPECT_STREQ(file_.GetName(buffer, sizeof buffer), "");
  buffer[0] = 'a';
  EXPECT_STREQ(file_.GetStem(buffer, sizeof buffer), "");
  buffer[0] = 'a';
  EXPECT_STREQ(file_.GetPath(buffer, sizeof buffer), "");
}

// GetStem asks GetName through the object, so a class that names its file
// differently gets the stem of that name.
class RenamedFile : public FileObject {
 public:
  char* GetName(char* buffer, std::uint32_t capacity) override {
    std::snprintf(buffer, capacity, "%s", "other.name.ext");
    return buffer;
  }
};

TEST(PathQuery, StemTakesTheNameThroughTheObject) {
  RenamedFile file;
  char buffer[32];
  EXPECT_STREQ(file.GetStem(buffer, sizeof buffer), "other.name");
}

}  // namespace
}  // namespace kovrel
