// The built program against hostile arguments and inputs: things that are
// not files, names at the path limit, huge and degenerate contents. Each
// must give a clear error or an exact result, and never hang.
#include <climits>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "byte_diff.h"
#include "run_program.h"
#include "test_files.h"

namespace kovrel {
namespace {

using test::Repeat;
using test::RunKovrel;
using test::RunOptions;
using test::RunResult;
using test::SameBytes;
using test::ScratchDir;

// The program's output for a file of one line without line breaks: cut
// every 4095 bytes, each piece ended by CR LF.
std::string SplitLine(const std::string& line) {
  std::string out;
  for (std::size_t at = 0; at < line.size(); at += 4095) {
    out += line.substr(at, 4095) + "\r\n";
  }
  return out;
}

void ExpectOpenError(const RunResult& result, const std::string& argument) {
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.out, "file open error:" + argument);
  EXPECT_EQ(result.status, 1);
}

TEST(NotAFile, PipesAndDevicesGiveTheOpenErrorWithoutWaiting) {
  ScratchDir dir;
  const std::string lonely = dir.path() + "/fifo-without-writer";
  const std::string fed = dir.path() + "/fifo-with-writer";
  ASSERT_EQ(::mkfifo(lonely.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(fed.c_str(), 0600), 0);
  // A writer that has written and stays: reading to the end would wait.
  const int writer = ::open(fed.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "text\n", 5), 5);
  RunOptions quick;
  quick.timeoutSeconds = 20;
  for (const std::string& name :
       {lonely, fed, std::string("/dev/null"), std::string("/dev/zero")}) {
    SCOPED_TRACE(name);
    ExpectOpenError(RunKovrel({name}, quick), name);
  }
  ::close(writer);
}

TEST(BrokenPipe, DefaultSigpipeEndsTheProgramSilently) {
  // As every filter in a pipeline: `kovrel big.txt | head` must not print
  // an error when head has read enough.
  ScratchDir dir;
  const std::string path = dir.Write("in.txt", "some text\n");
  RunOptions options;
  options.stdoutTarget = test::StdoutTarget::kBrokenPipe;
  const RunResult result = RunKovrel({path}, options);
  EXPECT_EQ(result.signal, SIGPIPE);
  EXPECT_EQ(result.err, "");
}

TEST(HugeFile, ExactlyFourGiBIsRefusedNotTakenForEmpty) {
  // The low 32 bits of its size are 0: read alone, they would give an
  // empty conversion reported as success.
  ScratchDir dir;
  const std::string path = dir.Write("4g.txt", "");
  ASSERT_EQ(::truncate(path.c_str(), 1LL << 32), 0);
  ExpectOpenError(RunKovrel({path}), path);
}

TEST(ShortRead, FileDeliveringLessThanItsSizeGivesTheOpenError) {
  // A sysfs attribute reports a size of one page but delivers only its few
  // bytes: the same as a file that shrank between the size query and the
  // read.
  const std::string path = "/sys/devices/system/cpu/online";
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::size_t>(info.st_size) <=
          test::ReadWholeFile(path).size()) {
    GTEST_SKIP() << path << " is not a regular file that reads short here";
  }
  ExpectOpenError(RunKovrel({path}), path);
}

// A relative name of exactly `length` bytes: folders of 200 bytes named by
// `letter`, then a file name of what remains (components stay under the
// system's limit).
std::string NameOfLength(std::size_t length, char letter = 'd') {
  std::string name;
  while (length - name.size() > 255) {
    name += std::string(200, letter) + "/";
  }
  return name + std::string(length - name.size(), 'f');
}

// Creates the file `name` (folders included) below `base` step by step, so
// that the whole path may be longer than the system accepts at once, and
// removes it all again at the end.
class DeepFile {
 public:
  DeepFile(const std::string& base, const std::string& name,
           const std::string& bytes) {
    int dir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
    std::size_t start = 0;
    for (std::size_t slash;
         (slash = name.find('/', start)) != std::string::npos;
         start = slash + 1) {
      const std::string folder = name.substr(start, slash - start);
      EXPECT_EQ(::mkdirat(dir, folder.c_str(), 0700), 0);
      levels_.push_back({dir, folder});
      dir = ::openat(dir, folder.c_str(), O_RDONLY | O_DIRECTORY);
    }
    file_ = {dir, name.substr(start)};
    const int fd = ::openat(dir, file_.name.c_str(), O_WRONLY | O_CREAT, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  ~DeepFile() {
    ::unlinkat(file_.parent, file_.name.c_str(), 0);
    ::close(file_.parent);
    for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
      ::unlinkat(level->parent, level->name.c_str(), AT_REMOVEDIR);
      ::close(level->parent);
    }
  }
  DeepFile(const DeepFile&) = delete;
  DeepFile& operator=(const DeepFile&) = delete;

 private:
  struct Entry {
    int parent;  // an open descriptor of the folder holding `name`
    std::string name;
  };
  std::vector<Entry> levels_;
  Entry file_;
};

TEST(PathLimit, LongestNameOpensAndLongerOnesGiveTheOpenError) {
  ScratchDir dir;
  const std::string longest = NameOfLength(PATH_MAX - 1);
  DeepFile file(dir.path(), longest, "deep\n");
  RunOptions inDir;
  inDir.workingDir = dir.path();
  const RunResult result = RunKovrel({longest}, inDir);
  EXPECT_EQ(result.out, "deep\r\n");
  EXPECT_EQ(result.status, 0);

  // Also too long for the retry in the parent folder, which must not write
  // past its buffer.
  for (const std::size_t length :
       {std::size_t{PATH_MAX}, std::size_t{3 * PATH_MAX}}) {
    const std::string name = NameOfLength(length);
    ExpectOpenError(RunKovrel({name}, inDir), name);
  }
}

TEST(PathLimit, ParentRetryWorksUpToTheLimitOfThePrefixedName) {
  // "../" + name must fit in PATH_MAX bytes with its terminator.
  ScratchDir dir;
  RunOptions inSub;
  inSub.workingDir = dir.MakeDir("sub");
  const std::string fits = NameOfLength(PATH_MAX - 4);
  const std::string tooLong = NameOfLength(PATH_MAX - 3, 'e');
  DeepFile fitting(dir.path(), fits, "up\n");
  DeepFile notFitting(dir.path(), tooLong, "up\n");
  const RunResult found = RunKovrel({fits}, inSub);
  EXPECT_EQ(found.out, "up\r\n");
  EXPECT_EQ(found.status, 0);
  ExpectOpenError(RunKovrel({tooLong}, inSub), tooLong);
}

TEST(LongLine, Of100MBIsSplitEvery4095Bytes) {
  const std::string line(100u << 20, 'x');
  ScratchDir dir;
  const std::string path = dir.Write("in.txt", line + "\n");
  const RunResult result = RunKovrel({path});
  EXPECT_FALSE(result.timedOut);
  EXPECT_TRUE(SameBytes(result.out, SplitLine(line)));
  EXPECT_EQ(result.status, 0);
}

struct LargeCase {
  const char* name;
  std::string input;
  std::string output;
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class LargeInput : public ::testing::TestWithParam<LargeCase> {};

TEST_P(LargeInput, PrintsExactBytes) {
  ScratchDir dir;
  const std::string path = dir.Write("in.txt", GetParam().input);
  const RunResult result = RunKovrel({path});
  EXPECT_FALSE(result.timedOut);
  EXPECT_TRUE(SameBytes(result.out, GetParam().output));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
}

const std::string kToKanji = "\x1b$B";
const std::string kSwitches = "\x1b$B\x1b(J\x1b$@\x1b(B";

INSTANTIATE_TEST_SUITE_P(
    Cases, LargeInput,
    ::testing::Values(
        // Each zero ends a line; the last one ends the file.
        LargeCase{"OneMBOfZeros", std::string(1u << 20, '\0'),
                  Repeat("\r\n", (1u << 20) - 1)},
        // 256 pieces of 4095 bytes, each exactly 1365 escapes.
        LargeCase{"EscapeLineOnly", Repeat(kToKanji, 1365 * 256),
                  Repeat("\r\n", 256)},
        LargeCase{"EscapeLinesOnly", Repeat(kSwitches + "\n", 1000),
                  Repeat("\r\n", 1000)},
        // No ESC starts a sequence: each is copied alone.
        LargeCase{"LoneEscapesOnly", std::string(10000, '\x1b'),
                  SplitLine(std::string(10000, '\x1b'))}),
    [](const ::testing::TestParamInfo<LargeCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace kovrel
