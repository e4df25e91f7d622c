// `cmake --install --strip` (what `make install` runs) into a scratch
// prefix: exactly the program, stripped as in the .deb, its manual page and
// Debian's copyright and changelog land there, and the installed program
// works.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"
#include "test_files.h"

namespace kovrel {
namespace {

using test::RunProgram;
using test::ScratchDir;

std::vector<std::string> FilesUnder(const std::string& root) {
  std::vector<std::string> files;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) {
      files.push_back(
          std::filesystem::relative(entry.path(), root).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Whether an ELF file (either class, little-endian) has a section of
// type SHT_SYMTAB, the symbol table that strip removes.
bool HasSymbolTable(const std::string& path) {
  const std::string elf = test::ReadWholeFile(path);
  auto number = [&elf](std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
      value = value << 8 | static_cast<unsigned char>(elf.at(at + i));
    }
    return value;
  };
  EXPECT_EQ(elf.substr(0, 4), "\x7f" "ELF") << path;
  EXPECT_EQ(elf.at(5), 1) << path << ": not little-endian";
  const bool wide = elf.at(4) == 2;
  const std::uint64_t table = number(wide ? 0x28 : 0x20, wide ? 8 : 4);
  const std::uint64_t entrySize = number(wide ? 0x3A : 0x2E, 2);
  const std::uint64_t count = number(wide ? 0x3C : 0x30, 2);
  constexpr std::uint64_t kSymtab = 2;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (number(table + i * entrySize + 4, 4) == kSymtab) {
      return true;
    }
  }
  return false;
}

TEST(Install, ProgramManualAndLicenceUnderThePrefix) {
  ScratchDir prefix;
  const test::RunResult install = RunProgram(
      KOVREL_CMAKE, {"--install", KOVREL_BUILD_DIR, "--config", KOVREL_CONFIG,
                     "--prefix", prefix.path(), "--strip"});
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  EXPECT_EQ(FilesUnder(prefix.path()),
            (std::vector<std::string>{"bin/kovrel",
                                      "share/doc/kovrel/changelog.gz",
                                      "share/doc/kovrel/copyright",
                                      "share/man/man1/kovrel.1"}));
  EXPECT_EQ(test::ReadWholeFile(prefix.path() + "/share/man/man1/kovrel.1"),
            test::ReadWholeFile(KOVREL_MAN_PAGE));
  EXPECT_EQ(test::ReadWholeFile(prefix.path() + "/share/doc/kovrel/copyright"),
            test::ReadWholeFile(KOVREL_DOC_DIR "/copyright"));

  // gzip -9n: best compression, and no file name or time stamp in the
  // header, so that the package's bytes do not depend on when it was built.
  const std::string changelog = prefix.path() + "/share/doc/kovrel/changelog.gz";
  const std::string header = test::ReadWholeFile(changelog).substr(0, 9);
  EXPECT_EQ(header, std::string("\x1f\x8b\x08\0\0\0\0\0\x02", 9));
  const test::RunResult unzipped = RunProgram(KOVREL_GZIP, {"-dc", changelog});
  EXPECT_EQ(unzipped.out, test::ReadWholeFile(KOVREL_DOC_DIR "/changelog"));

  // The build's own kovrel keeps its symbols, for profiling.
  const std::string program = prefix.path() + "/bin/kovrel";
  EXPECT_TRUE(HasSymbolTable(KOVREL_BUILT_PROGRAM));
  EXPECT_FALSE(HasSymbolTable(program));
  const test::RunResult usage = test::RunBuiltProgram(program, {});
  EXPECT_EQ(usage.out,
            "convert JIS in text to SJIS\r\n"
            "usage: >kovrel intext\r\n"
            "print converted text to stdout\r\n");
  EXPECT_EQ(usage.status, 1);

  ScratchDir dir;
  const std::string mail = dir.Write("mail.txt", "\x1b$B0!\x1b(B\n");
  const test::RunResult converted = test::RunBuiltProgram(program, {mail});
  EXPECT_EQ(converted.out, "\x88\x9f\r\n");
  EXPECT_EQ(converted.status, 0);
}

}  // namespace
}  // namespace kovrel
