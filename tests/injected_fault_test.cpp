// The built program with its system calls failing on demand (the preload
// library fault_shim.cpp): reads and writes cut short or interrupted give
// the same bytes; failures give the open error or the one line on standard
// error with status 1, and nothing of the output after the failure.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "byte_diff.h"
#include "run_program.h"
#include "test_files.h"

#if defined(__SANITIZE_ADDRESS__)
#define KOVREL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVREL_UNDER_ASAN 1
#endif
#endif

namespace kovrel {
namespace {

using test::RunKovrel;
using test::RunOptions;
using test::RunResult;
using test::SameBytes;
using test::Repeat;
using test::ScratchDir;

// A folded encoded subject, a kanji line ended by CR LF and a plain line:
// every pass of the program has work to do. The whole makes about 80 KB of
// input and 50 KB of output, many reads and writes when they are cut.
const std::string kBlockIn =
    "Subject: =?ISO-2022-JP?B?GyRCMCEbKEI=?=\n"
    " =?iso-2022-jp?b?GyRCMCIbKEI=?=\nTo: x\n"
    "\x1b$B0!\x1b(Ba\r\n"
    "a plain line of text\n";
const std::string kBlockOut =
    "Subject: \x88\x9f\x88\xa0\r\nTo: x\r\n"
    "\x88\x9f" "a\r\n"
    "a plain line of text\r\n";
constexpr std::size_t kBlocks = 800;
const std::string kInput = Repeat(kBlockIn, kBlocks);
const std::string kOutput = Repeat(kBlockOut, kBlocks);

// Writes cut to this many bytes, failing at the third: two pieces reach
// the output. It divides any power-of-two output buffer.
constexpr std::size_t kWritePiece = 4096;

enum class Outcome { kSameOutput, kOpenError, kWriteError };

struct FaultCase {
  const char* name;
  std::vector<std::string> environment;  // the shim's variables
  Outcome outcome;
  int writeErrno = 0;  // kWriteError: the reason named on standard error
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

std::string WriteErrorLine(int code) {
  return std::string("kovrel: cannot write to standard output: ") +
         std::strerror(code) + "\n";
}

// Runs kovrel on `path` with the shim preloaded and `environment` added.
RunResult RunWithShim(const std::string& path,
                      std::vector<std::string> environment) {
  RunOptions options;
  options.environment = std::move(environment);
  options.environment.push_back("LD_PRELOAD=" KOVREL_FAULT_SHIM);
  options.environment.push_back("KOVREL_FAULT_FILE=" + path);
  // A write loop that never ends must fail the test, not stall the suite.
  options.timeoutSeconds = 20;
  return RunKovrel({path}, options);
}

void ExpectOpenError(const RunResult& result, const std::string& path) {
  EXPECT_FALSE(result.timedOut);
  EXPECT_TRUE(SameBytes(result.out, "file open error:" + path));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 1);
}

class InjectedFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(InjectedFault, GivesTheExactResult) {
  const FaultCase& c = GetParam();
#if defined(KOVREL_UNDER_ASAN)
  if (std::string(c.name) == "ImageAllocationFails") {
    GTEST_SKIP() << "ASan's allocator takes malloc before the shim can";
  }
#endif
  ScratchDir dir;
  const std::string path = dir.Write("in.txt", kInput);
  const RunResult result = RunWithShim(path, c.environment);
  EXPECT_FALSE(result.timedOut);
  switch (c.outcome) {
    case Outcome::kSameOutput:
      EXPECT_TRUE(SameBytes(result.out, kOutput));
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.status, 0);
      break;
    case Outcome::kOpenError:
      ExpectOpenError(result, path);
      break;
    case Outcome::kWriteError:
      EXPECT_TRUE(SameBytes(result.out, kOutput.substr(0, 2 * kWritePiece)));
      EXPECT_EQ(result.err, WriteErrorLine(c.writeErrno));
      EXPECT_EQ(result.status, 1);
      break;
  }
}

const std::string kCutWrites = "KOVREL_FAULT_WRITE=max=" +
                               std::to_string(kWritePiece) + ",";

INSTANTIATE_TEST_SUITE_P(
    Cases, InjectedFault,
    ::testing::Values(
        FaultCase{"ReadsOfOneByte", {"KOVREL_FAULT_READ=max=1"},
                  Outcome::kSameOutput},
        FaultCase{"ReadsOfOddSizesEveryOtherInterrupted",
                  {"KOVREL_FAULT_READ=max=4093:7:1:65537,eintr"},
                  Outcome::kSameOutput},
        FaultCase{"OpenInterrupted", {"KOVREL_FAULT_OPEN=fail=EINTR@1"},
                  Outcome::kSameOutput},
        FaultCase{"FirstReadFails", {"KOVREL_FAULT_READ=fail=EIO@1"},
                  Outcome::kOpenError},
        FaultCase{"ReadInTheMiddleFails",
                  {"KOVREL_FAULT_READ=max=4096,fail=EIO@5"},
                  Outcome::kOpenError},
        FaultCase{"WritesOfOneByte", {"KOVREL_FAULT_WRITE=max=1"},
                  Outcome::kSameOutput},
        FaultCase{"WritesOfOddSizesEveryOtherInterrupted",
                  {"KOVREL_FAULT_WRITE=max=4093:1:7,eintr"},
                  Outcome::kSameOutput},
        FaultCase{"WriteTakesNothing", {kCutWrites + "zero@3"},
                  Outcome::kWriteError, EIO},
        FaultCase{"WriteFailsWithEIO", {kCutWrites + "fail=EIO@3"},
                  Outcome::kWriteError, EIO},
        FaultCase{"WriteFailsWithENOSPC", {kCutWrites + "fail=ENOSPC@3"},
                  Outcome::kWriteError, ENOSPC},
        FaultCase{"WriteFailsWithEAGAIN", {kCutWrites + "fail=EAGAIN@3"},
                  Outcome::kWriteError, EAGAIN},
        FaultCase{"ImageAllocationFails",
                  {"KOVREL_FAULT_ALLOC=from=" + std::to_string(kInput.size())},
                  Outcome::kOpenError},
        FaultCase{"SizeZeroWithContent", {"KOVREL_FAULT_FSTAT=size=0"},
                  Outcome::kOpenError},
        FaultCase{"SizeLessThanTheContent",
                  {"KOVREL_FAULT_FSTAT=size=" +
                   std::to_string(kInput.size() - 1)},
                  Outcome::kOpenError},
        FaultCase{"GrowsWhileLoaded",
                  {"KOVREL_FAULT_READ=append=more text\n"},
                  Outcome::kOpenError}),
    [](const ::testing::TestParamInfo<FaultCase>& info) {
      return std::string(info.param.name);
    });

TEST(SizeZeroWithContent, ProcfsFileGivesTheOpenError) {
  // Such files report size 0 and are read only as far as they go: taken at
  // their word they would convert to nothing with status 0.
  const std::string path = "/proc/self/status";
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size != 0 || test::ReadWholeFile(path).empty()) {
    GTEST_SKIP() << path << " is not a file of size 0 with content here";
  }
  ExpectOpenError(RunKovrel({path}), path);
}

}  // namespace
}  // namespace kovrel
