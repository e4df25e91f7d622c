// `cmake --install --strip` (what `make install` runs) into a scratch
// prefix: exactly the program, stripped as in the .deb, its manual page and
// Debian's copyright and changelog land there, and the installed program
// works. cmake/uninstall.cmake (what `make uninstall` runs) takes them away
// again.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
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

// An install writes the build's install_manifest.txt, which make uninstall
// reads: the test's installs take turns (ctest runs tests side by side), and
// the manifest of a real install is put back at the end.
class ManifestScope {
 public:
  ManifestScope()
      : lock_(open(KOVREL_BUILD_DIR "/install_manifest.lock",
                   O_CREAT | O_RDWR | O_CLOEXEC, 0644)) {
    EXPECT_EQ(flock(lock_, LOCK_EX), 0);
    if (std::filesystem::exists(kPath)) {
      saved_ = test::ReadWholeFile(kPath);
    }
  }
  ~ManifestScope() {
    if (saved_) {
      std::ofstream(kPath, std::ios::binary | std::ios::trunc) << *saved_;
    } else {
      std::filesystem::remove(kPath);
    }
    close(lock_);
  }
  ManifestScope(const ManifestScope&) = delete;
  ManifestScope& operator=(const ManifestScope&) = delete;

  static constexpr const char* kPath = KOVREL_BUILD_DIR "/install_manifest.txt";

 private:
  int lock_;
  std::optional<std::string> saved_;
};

// make install and make uninstall: DESTDIR empty for none.
test::RunResult Install(const std::string& destdir, const std::string& prefix) {
  test::RunOptions options;
  options.environment = {"DESTDIR=" + destdir};
  return RunProgram(KOVREL_CMAKE,
                    {"--install", KOVREL_BUILD_DIR, "--config", KOVREL_CONFIG,
                     "--prefix", prefix, "--strip"},
                    options);
}

test::RunResult Uninstall(const std::string& destdir,
                          const std::string& prefix) {
  test::RunOptions options;
  options.environment = {"DESTDIR=" + destdir};
  return RunProgram(KOVREL_CMAKE,
                    {"-DMANIFEST=" + std::string(ManifestScope::kPath),
                     "-DPREFIX=" + prefix, "-P", KOVREL_UNINSTALL_SCRIPT},
                    options);
}

// Every entry under `root`, folders too.
std::vector<std::string> EntriesUnder(const std::string& root) {
  std::vector<std::string> entries;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(root)) {
    entries.push_back(
        std::filesystem::relative(entry.path(), root).generic_string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

struct Section {
  std::string name;
  std::uint64_t type = 0;
};

// The sections of an ELF file (either class, little-endian), by name and
// type.
std::vector<Section> ElfSections(const std::string& path) {
  const std::string elf = test::ReadWholeFile(path);
  auto number = [&elf](std::uint64_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
      value = value << 8 | static_cast<unsigned char>(elf.at(at + i));
    }
    return value;
  };
  EXPECT_EQ(elf.substr(0, 4),
            "\x7f"
            "ELF")
      << path;
  EXPECT_EQ(elf.at(5), 1) << path << ": not little-endian";
  const bool wide = elf.at(4) == 2;
  const std::size_t word = wide ? 8 : 4;
  const std::uint64_t table = number(wide ? 0x28 : 0x20, word);
  const std::uint64_t entrySize = number(wide ? 0x3A : 0x2E, 2);
  const std::uint64_t count = number(wide ? 0x3C : 0x30, 2);
  const std::uint64_t namesIndex = number(wide ? 0x3E : 0x32, 2);
  // sh_offset follows sh_name, sh_type and sh_flags, sh_addr.
  const std::uint64_t offsetField = 8 + 2 * word;
  const std::uint64_t names =
      number(table + namesIndex * entrySize + offsetField, word);
  std::vector<Section> sections;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t entry = table + i * entrySize;
    const std::uint64_t name = names + number(entry, 4);
    sections.push_back(
        {elf.substr(name, elf.find('\0', name) - name), number(entry + 4, 4)});
  }
  return sections;
}

// Whether it has a section of type SHT_SYMTAB, the symbol table that strip
// removes.
bool HasSymbolTable(const std::string& path) {
  constexpr std::uint64_t kSymtab = 2;
  const std::vector<Section> sections = ElfSections(path);
  return std::any_of(sections.begin(), sections.end(),
                     [](const Section& s) { return s.type == kSymtab; });
}

bool HasSection(const std::string& path, const std::string& name) {
  const std::vector<Section> sections = ElfSections(path);
  return std::any_of(sections.begin(), sections.end(),
                     [&name](const Section& s) { return s.name == name; });
}

TEST(Install, ProgramManualAndLicenceUnderThePrefix) {
  ManifestScope manifest;
  ScratchDir prefix;
  const test::RunResult install = Install("", prefix.path());
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  EXPECT_EQ(FilesUnder(prefix.path()),
            (std::vector<std::string>{
                "bin/kovrel", "share/doc/kovrel/changelog.gz",
                "share/doc/kovrel/copyright", "share/man/man1/kovrel.1"}));
  EXPECT_EQ(test::ReadWholeFile(prefix.path() + "/share/man/man1/kovrel.1"),
            test::ReadWholeFile(KOVREL_MAN_PAGE));
  EXPECT_EQ(test::ReadWholeFile(prefix.path() + "/share/doc/kovrel/copyright"),
            test::ReadWholeFile(KOVREL_DOC_DIR "/copyright"));

  // gzip -9n: best compression, and no file name or time stamp in the
  // header, so that the package's bytes do not depend on when it was built.
  const std::string changelog =
      prefix.path() + "/share/doc/kovrel/changelog.gz";
  const std::string header = test::ReadWholeFile(changelog).substr(0, 9);
  EXPECT_EQ(header, std::string("\x1f\x8b\x08\0\0\0\0\0\x02", 9));
  const test::RunResult unzipped = RunProgram(KOVREL_GZIP, {"-dc", changelog});
  EXPECT_EQ(unzipped.out, test::ReadWholeFile(KOVREL_DOC_DIR "/changelog"));

  // The build's own kovrel keeps its symbols, for profiling; the installed
  // one loses them and the compilers' .comment, as Debian's packages do.
  const std::string program = prefix.path() + "/bin/kovrel";
  EXPECT_TRUE(HasSymbolTable(KOVREL_BUILT_PROGRAM));
  EXPECT_TRUE(HasSection(KOVREL_BUILT_PROGRAM, ".comment"));
  EXPECT_FALSE(HasSymbolTable(program));
  EXPECT_FALSE(HasSection(program, ".comment"));
  EXPECT_TRUE(HasSection(program, ".text"));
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

// Uninstalled with the DESTDIR and prefix of the install, kovrel's files and
// the folders that held them alone are gone; what was there before stays.
TEST(Uninstall, LeavesWhatWasThereBefore) {
  struct Case {
    const char* name;
    bool staged;  // DESTDIR given, under a prefix of the system's own
    std::vector<std::string> before;
  };
  const std::vector<Case> cases = {
      {"prefix alone, into an empty folder", false, {}},
      {"DESTDIR, beside another program",
       true,
       {"usr", "usr/local", "usr/local/bin", "usr/local/bin/other"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManifestScope manifest;
    ScratchDir root;
    if (c.staged) {
      root.MakeDir("usr");
      root.MakeDir("usr/local");
      root.MakeDir("usr/local/bin");
      root.Write("usr/local/bin/other", "x");
    }
    const std::string destdir = c.staged ? root.path() : "";
    const std::string prefix = c.staged ? "/usr/local" : root.path();
    const test::RunResult install = Install(destdir, prefix);
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    ASSERT_TRUE(std::filesystem::exists(
        root.path() + (c.staged ? "/usr/local" : "") + "/bin/kovrel"));

    const test::RunResult uninstall = Uninstall(destdir, prefix);
    EXPECT_EQ(uninstall.status, 0) << uninstall.out << uninstall.err;
    EXPECT_EQ(EntriesUnder(root.path()), c.before);
  }
}

// A prefix that does not hold the last install's files removes nothing.
TEST(Uninstall, OtherPrefixRemovesNothing) {
  ManifestScope manifest;
  ScratchDir installed;
  ScratchDir other;
  const test::RunResult install = Install("", installed.path());
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const std::vector<std::string> files = FilesUnder(installed.path());

  const test::RunResult uninstall = Uninstall("", other.path());
  EXPECT_NE(uninstall.status, 0) << uninstall.out << uninstall.err;
  EXPECT_EQ(FilesUnder(installed.path()), files);
}

}  // namespace
}  // namespace kovrel
