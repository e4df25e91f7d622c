// The built program with its system calls failing on demand: on POSIX
// through the preload library fault_shim.cpp, on Windows through the seam
// of kovrel_faults.exe (fault_seam_win32.cpp), which the Windows suite runs
// here under wine. One table serves both: each row names the fault in the
// terms of each platform (or of one alone) and its result, once where the
// two agree. Reads and writes cut short or interrupted give the same bytes;
// failures give the open error, or the one line on standard error with
// status 1 and nothing of the output after the failed write.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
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

using test::Repeat;
using test::RunKovrel;
using test::RunOptions;
using test::RunResult;
using test::SameBytes;
using test::ScratchDir;

// A folded encoded subject, a kanji line ended by CR LF and a plain line:
// every pass of the program has work to do. The whole makes about 88 KB of
// input and 39 KB of output, many reads and writes when they are cut.
const std::string kBlockIn =
    "Subject: =?ISO-2022-JP?B?GyRCMCEbKEI=?=\n"
    " =?iso-2022-jp?b?GyRCMCIbKEI=?=\nTo: x\n"
    "\x1b$B0!\x1b(Ba\r\n"
    "a plain line of text\n";
const std::string kBlockOut =
    "Subject: \x88\x9f\x88\xa0\r\nTo: x\r\n"
    "\x88\x9f"
    "a\r\n"
    "a plain line of text\r\n";
constexpr std::size_t kBlocks = 800;
const std::string kInput = Repeat(kBlockIn, kBlocks);
const std::string kOutput = Repeat(kBlockOut, kBlocks);

// Writes cut to this many bytes: the output takes kWrites writes, and a
// write that fails at the Nth leaves N - 1 pieces on standard output. It
// divides any power-of-two output buffer.
constexpr std::size_t kWritePiece = 4096;
const long kWrites =
    static_cast<long>((kOutput.size() + kWritePiece - 1) / kWritePiece);

// The files of a run. The program is started in sub/ and given "in.txt";
// the parent-directory retry opens ../in.txt.
enum class Files {
  kNamed,     // sub/in.txt holds kInput, and there is no ../in.txt
  kInParent,  // ../in.txt holds kInput, sub/in.txt another text
};
const std::string kNotThisOne = "not this one\n";

enum class Outcome { kSameOutput, kOpenError, kWriteError };

struct Result {
  Outcome outcome = Outcome::kSameOutput;
  int writeErrno = 0;     // kWriteError: the reason named on standard error
  long failingWrite = 0;  // kWriteError: the write that failed, from 1
};

const Result kConverts{Outcome::kSameOutput};
const Result kOpenError{Outcome::kOpenError};
Result WriteError(int code, long failingWrite) {
  return {Outcome::kWriteError, code, failingWrite};
}

// A row's fault on one platform: the variables of its shim or seam (in the
// grammar of fault_plan.h) and what the run gives.
struct Fault {
  bool applies = false;
  std::vector<std::string> environment;
  Result result;
};
Fault On(std::vector<std::string> environment, Result result) {
  return {true, std::move(environment), result};
}
const Fault kNotThere{};

struct FaultCase {
  std::string name;
  Fault posix;
  Fault windows;
  Files files = Files::kNamed;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

FaultCase Both(std::string name, std::vector<std::string> environment,
               Result result, Files files = Files::kNamed) {
  return {std::move(name), On(environment, result), On(environment, result),
          files};
}

// The Windows program runs through a launcher; its faults come from its seam.
bool OnWindows() { return test::RunsThroughLauncher(); }

const Fault& ForThisPlatform(const FaultCase& c) {
  return OnWindows() ? c.windows : c.posix;
}

std::string WriteErrorLine(int code) {
  return std::string("kovrel: cannot write to standard output: ") +
         std::strerror(code) + (OnWindows() ? "\r\n" : "\n");
}

// Each KOVREL_FAULT_<KIND> of `environment` must have applied its fault at
// least once, by the report of the shim or the seam: a row whose fault never
// happened tells nothing, whatever its output.
void ExpectEveryFaultApplied(const std::vector<std::string>& environment,
                             const std::string& reportPath) {
  ASSERT_TRUE(std::filesystem::exists(reportPath))
      << "no report: the fault library or seam did not run";
  const std::string report = test::ReadWholeFile(reportPath);
  const std::string prefix = "KOVREL_FAULT_";
  for (const std::string& entry : environment) {
    const std::string kind =
        entry.substr(prefix.size(), entry.find('=') - prefix.size());
    const std::size_t line = report.find(kind + " ");
    ASSERT_NE(line, std::string::npos)
        << kind << " is missing from the report:\n"
        << report;
    long calls = 0;
    long applied = 0;
    std::istringstream(report.substr(line + kind.size())) >> calls >> applied;
    EXPECT_GT(applied, 0) << entry << ": never applied (" << calls << " calls)";
  }
}

// Runs kovrel on in.txt in sub/ of `dir` with the faults of `environment`.
RunResult RunWithFaults(const ScratchDir& dir,
                        std::vector<std::string> environment) {
  RunOptions options;
  options.workingDir = dir.path() + "/sub";
  options.environment = std::move(environment);
  if (!OnWindows()) {
    options.environment.push_back("LD_PRELOAD=" KOVREL_FAULT_SHIM);
    options.environment.push_back("KOVREL_FAULT_FILE=in.txt");
  }
  options.environment.push_back("KOVREL_FAULT_REPORT=" + dir.path() +
                                "/report");
  // A write loop that never ends must fail the test, not stall the suite.
  options.timeoutSeconds = 20;
  return RunKovrel({"in.txt"}, options);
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
  const Fault& fault = ForThisPlatform(c);
#if defined(KOVREL_UNDER_ASAN)
  if (c.name == "ImageAllocationFails") {
    GTEST_SKIP() << "ASan's allocator takes malloc before the shim can";
  }
#endif
  ScratchDir dir;
  dir.MakeDir("sub");
  if (c.files == Files::kNamed) {
    dir.Write("sub/in.txt", kInput);
  } else {
    dir.Write("sub/in.txt", kNotThisOne);
    dir.Write("in.txt", kInput);
  }
  const RunResult result = RunWithFaults(dir, fault.environment);
  EXPECT_FALSE(result.timedOut);
  switch (fault.result.outcome) {
    case Outcome::kSameOutput:
      EXPECT_TRUE(SameBytes(result.out, kOutput));
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.status, 0);
      break;
    case Outcome::kOpenError:
      ExpectOpenError(result, "in.txt");
      break;
    case Outcome::kWriteError:
      EXPECT_TRUE(SameBytes(
          result.out,
          kOutput.substr(0, (fault.result.failingWrite - 1) * kWritePiece)));
      EXPECT_EQ(result.err, WriteErrorLine(fault.result.writeErrno));
      EXPECT_EQ(result.status, 1);
      break;
  }
  ExpectEveryFaultApplied(fault.environment, dir.path() + "/report");
}

const std::string kCutWrites =
    "KOVREL_FAULT_WRITE=max=" + std::to_string(kWritePiece) + ",";

// A failed write at the first, a middle and the last write, for each way a
// write can fail on each platform (`posix` or `windows` empty: not there).
void AddWriteFailures(std::vector<FaultCase>& cases, const std::string& name,
                      const std::string& posix, const std::string& windows,
                      int code) {
  const struct {
    const char* name;
    long write;
  } kWhen[] = {{"AtTheFirst", 1}, {"InTheMiddle", 3}, {"AtTheLast", kWrites}};
  for (const auto& when : kWhen) {
    std::string at = "@";  // "@" + to_string trips GCC 12's -Wrestrict
    at += std::to_string(when.write);
    const auto fault = [&](const std::string& action) {
      return action.empty()
                 ? kNotThere
                 : On({kCutWrites + action + at}, WriteError(code, when.write));
    };
    cases.push_back({name + when.name, fault(posix), fault(windows)});
  }
}

std::vector<FaultCase> Cases() {
  const std::string size = std::to_string(kInput.size());
  std::vector<FaultCase> cases = {
      // Opening. Any failure tries the parent directory next.
      {"OpenInterrupted", On({"KOVREL_FAULT_OPEN=fail=EINTR@1"}, kConverts),
       kNotThere},
      {"OpenFailsNotFound", On({"KOVREL_FAULT_OPEN=fail=ENOENT@1"}, kOpenError),
       On({"KOVREL_FAULT_OPEN=fail=ERROR_FILE_NOT_FOUND@1"}, kOpenError)},
      {"OpenFailsAccessDenied",
       On({"KOVREL_FAULT_OPEN=fail=EACCES@1"}, kOpenError),
       On({"KOVREL_FAULT_OPEN=fail=ERROR_ACCESS_DENIED@1"}, kOpenError)},
      {"OpenFailsSharingViolation", kNotThere,
       On({"KOVREL_FAULT_OPEN=fail=ERROR_SHARING_VIOLATION@1"}, kOpenError)},
      {"NotFoundAsNamedOpensTheParentsFile",
       On({"KOVREL_FAULT_OPEN=fail=ENOENT@1"}, kConverts),
       On({"KOVREL_FAULT_OPEN=fail=ERROR_PATH_NOT_FOUND@1"}, kConverts),
       Files::kInParent},
      {"RefusedAsNamedAndInTheParent",
       On({"KOVREL_FAULT_OPEN=fail=EACCES@1,fail=EACCES@2"}, kOpenError),
       On({"KOVREL_FAULT_OPEN=fail=ERROR_SHARING_VIOLATION@1,"
           "fail=ERROR_ACCESS_DENIED@2"},
          kOpenError),
       Files::kInParent},
      // The size. Loading takes it once and trusts no other.
      {"SizeUnknown", kNotThere,
       On({"KOVREL_FAULT_FSTAT=fail=ERROR_ACCESS_DENIED@1"}, kOpenError)},
      Both("SizeZeroWithContent", {"KOVREL_FAULT_FSTAT=size=0"}, kOpenError),
      Both("SizeLessThanTheContent",
           {"KOVREL_FAULT_FSTAT=size=" + std::to_string(kInput.size() - 1)},
           kOpenError),
      Both("SizeMoreThanTheContent",
           {"KOVREL_FAULT_FSTAT=size=" + std::to_string(kInput.size() + 1)},
           kOpenError),
      {"SizeOf4GiBOrMore", kNotThere,
       On({"KOVREL_FAULT_FSTAT=high=1"}, kOpenError)},
      {"NotADiskFile", kNotThere,
       On({"KOVREL_FAULT_TYPE=3"}, kOpenError)},  // FILE_TYPE_PIPE
      Both("ImageAllocationFails", {"KOVREL_FAULT_ALLOC=from=" + size},
           kOpenError),
      // Loading. The POSIX ReadFile reads on after a short read(); the
      // Windows one is the system's, and a short delivery is a short file.
      {"ReadsOfOneByte", On({"KOVREL_FAULT_READ=max=1"}, kConverts),
       On({"KOVREL_FAULT_READ=max=1"}, kOpenError)},
      {"ReadsOfOddSizesEveryOtherInterrupted",
       On({"KOVREL_FAULT_READ=max=4093:7:1:65537,eintr"}, kConverts),
       kNotThere},
      {"FirstReadFails", On({"KOVREL_FAULT_READ=fail=EIO@1"}, kOpenError),
       On({"KOVREL_FAULT_READ=fail=ERROR_READ_FAULT@1"}, kOpenError)},
      {"LoadFailsAfterDelivering", kNotThere,
       On({"KOVREL_FAULT_READ=late=ERROR_READ_FAULT@1"}, kOpenError)},
      {"ReadInTheMiddleFails",
       On({"KOVREL_FAULT_READ=max=4096,fail=EIO@5"}, kOpenError), kNotThere},
      Both("LoadDeliversNothing", {"KOVREL_FAULT_READ=zero@1"}, kOpenError),
      // The read after the image, which must find the end of the data.
      {"EndOfDataCheckFails", On({"KOVREL_FAULT_READ=fail=EIO@2"}, kOpenError),
       On({"KOVREL_FAULT_READ=fail=ERROR_READ_FAULT@2"}, kOpenError)},
      Both("GrowsWhileLoaded", {"KOVREL_FAULT_READ=append=more text\n"},
           kOpenError),
      // Closing the input, which nothing after it depends on.
      {"CloseFails", kNotThere,
       On({"KOVREL_FAULT_CLOSE=fail=ERROR_INVALID_HANDLE@1"}, kConverts)},
      // Writing. Short writes are written on; a failure ends the run.
      Both("WritesOfOneByte", {"KOVREL_FAULT_WRITE=max=1"}, kConverts),
      {"WritesOfOddSizesEveryOtherInterrupted",
       On({"KOVREL_FAULT_WRITE=max=4093:1:7,eintr"}, kConverts),
       On({"KOVREL_FAULT_WRITE=max=4093:1:7"}, kConverts)},
  };
  // What each write error is reported as.
  AddWriteFailures(cases, "WriteTakesNothing", "zero", "zero", EIO);
  AddWriteFailures(cases, "WriteFailsWithEIO", "fail=EIO", "", EIO);
  AddWriteFailures(cases, "WriteFailsWithEAGAIN", "fail=EAGAIN", "", EAGAIN);
  AddWriteFailures(cases, "WriteFailsDiskFull", "fail=ENOSPC",
                   "fail=ERROR_DISK_FULL", ENOSPC);
  AddWriteFailures(cases, "WriteFailsBrokenPipe", "fail=EPIPE",
                   "fail=ERROR_BROKEN_PIPE", EPIPE);
  AddWriteFailures(cases, "WriteFailsNoData", "", "fail=ERROR_NO_DATA", EPIPE);
  AddWriteFailures(cases, "WriteFailsPipeNotConnected", "",
                   "fail=ERROR_PIPE_NOT_CONNECTED", EPIPE);
  AddWriteFailures(cases, "WriteFailsAccessDenied", "",
                   "fail=ERROR_ACCESS_DENIED", EIO);
  std::vector<FaultCase> here;
  for (const FaultCase& c : cases) {
    if (ForThisPlatform(c).applies) {
      here.push_back(c);
    }
  }
  return here;
}

INSTANTIATE_TEST_SUITE_P(Cases, InjectedFault, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           return info.param.name;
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
