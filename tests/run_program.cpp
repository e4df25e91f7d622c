/*
 * Runs a command in a forked child with its output sent to files, waits for it under a deadline,
 * and reads the files back once it has ended. The public functions differ only in what they put
 * before the arguments: a launcher, an emulator or nothing but the program. Each finished run also
 * goes into a list shared with a GoogleTest listener, which prints it if a check fails. Setup
 * errors that the child detects before it becomes the program show up as exit status 127, not as
 * an exception.
 */
#include "run_program.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_files.h"

#ifndef KOVREL_PROGRAM
#define KOVREL_PROGRAM "kovrel"
#endif

namespace kovrel::test {
namespace {

// The environment may name another build of the program to test, a launcher
// for it (kovrel.exe through wine) and the locale it runs under.
const char* FromEnvironment(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  // A variable set to nothing counts as unset. The fallback may be null, which callers use to ask
  // whether a variable is set at all.
  return value != nullptr && value[0] != '\0' ? value : fallback;
}

// A program of this build: in a cross build, started through the emulator
// that runs the tests themselves.
std::vector<std::string> BuiltProgramCommand(const std::string& program) {
#if defined(KOVREL_TEST_EMULATOR)
  return {KOVREL_TEST_EMULATOR, program};
#else
  return {program};
#endif
}

std::vector<std::string> ProgramCommand() {
  const char* launcher = FromEnvironment("KOVREL_LAUNCHER", nullptr);
  const char* program =
      FromEnvironment("KOVREL_PROGRAM_UNDER_TEST", KOVREL_PROGRAM);
  // A launcher takes the place of the build's emulator; the two are never combined.
  if (launcher != nullptr) {
    return {launcher, program};
  }
  return BuiltProgramCommand(program);
}

// `command` is the program (with any launcher before it); the arguments
// follow it.
[[noreturn]] void RunChild(std::vector<std::string> command,
                           const std::vector<std::string>& arguments,
                           const RunOptions& options, const std::string& out,
                           const std::string& err) {
  const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(errFd, STDERR_FILENO);
  switch (options.stdoutTarget) {
    case StdoutTarget::kCapture:
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
             STDOUT_FILENO);
      break;
    case StdoutTarget::kDevFull:
      ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
      break;
    case StdoutTarget::kClosed:
      ::close(STDOUT_FILENO);
      break;
    // With the reading end closed, the first write raises SIGPIPE, or fails with EPIPE if that
    // signal is ignored.
    case StdoutTarget::kBrokenPipe: {
      int ends[2];
      if (::pipe(ends) == 0) {
        ::close(ends[0]);
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[1]);
      }
      break;
    }
  }
  // An ignored signal stays ignored across exec, so the program starts with this setting.
  if (options.ignoreSigpipe) {
    ::signal(SIGPIPE, SIG_IGN);
  }
  ::close(STDIN_FILENO);
  // open returns the lowest free descriptor, which is 0 now that standard input has been closed,
  // so no dup2 is needed. This comes before chdir, so a relative `stdinPath` is resolved against
  // the test's own directory.
  if (!options.stdinPath.empty() &&
      ::open(options.stdinPath.c_str(), O_RDONLY) != STDIN_FILENO) {
    ::_exit(127);
  }
  if (!options.workingDir.empty() && ::chdir(options.workingDir.c_str()) != 0) {
    ::_exit(127);
  }
  ::setenv("LC_ALL", FromEnvironment("KOVREL_CHILD_LOCALE", "C.UTF-8"), 1);
  // These follow LC_ALL so that an entry can override it. putenv keeps the pointer itself, which
  // is fine here because `options` lives until exec replaces the process.
  for (const std::string& entry : options.environment) {
    ::putenv(const_cast<char*>(entry.c_str()));
  }
  command.insert(command.end(), arguments.begin(), arguments.end());
  // The pointers refer to the strings inside `command`, so it must not change from here on.
  std::vector<char*> argv;
  for (std::string& argument : command) {
    argv.push_back(argument.data());
  }
  // execv needs the closing null. It does not search PATH, and a relative program path is looked
  // up after the chdir above.
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// Waits for the child, killing it once the timeout has passed.
int WaitWithTimeout(pid_t child, int timeoutSeconds, bool& timedOut) {
  // waitpid has no timeout of its own, hence the polling every 5 ms; the steady clock keeps the
  // deadline unaffected by changes to the system time.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int waitStatus = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &waitStatus, WNOHANG);
    if (done == child) {
      return waitStatus;
    }
    if (done < 0) {
      throw std::runtime_error("waitpid failed");
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      // The kill is followed by a blocking wait, which reaps the child and yields its final
      // status, normally SIGKILL. The files are thus read only after the child has gone.
      timedOut = true;
      ::kill(child, SIGKILL);
      ::waitpid(child, &waitStatus, 0);
      return waitStatus;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The runs of the test under way, kept until it ends: when a check fails,
// each run's command, how it ended and its standard error are printed, so
// that a status the launcher gave (wine) is told from one the program gave.
struct RunRecord {
  std::string command;
  RunResult result;
};

std::vector<RunRecord>& RunsOfThisTest() {
  static std::vector<RunRecord> runs;
  return runs;
}

class RunReporter : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& /*test*/) override {
    // Runs of an earlier test must not appear under this one, and `printed_` has to return to 0
    // with the list it indexes.
    RunsOfThisTest().clear();
    printed_ = 0;
  }
  void OnTestPartResult(const ::testing::TestPartResult& part) override {
    if (!part.failed()) {
      return;
    }
    const std::vector<RunRecord>& runs = RunsOfThisTest();
    // `printed_` survives between failures, so each run is printed once: if two runs were shown at
    // the first failed check, a later one shows only the third onwards.
    for (; printed_ < runs.size(); ++printed_) {
      const RunResult& r = runs[printed_].result;
      std::printf(
          "run %zu of the test: %s\n  status %d, signal %d%s, "
          "standard error (%zu bytes):\n%s%s",
          printed_ + 1, runs[printed_].command.c_str(), r.status, r.signal,
          r.timedOut ? ", timed out" : "", r.err.size(), r.err.c_str(),
          r.err.empty() || r.err.back() != '\n' ? "\n" : "");
    }
    std::fflush(stdout);
  }
  std::size_t printed_ = 0;
};

// The initializer runs before main, so no test has to install the listener. GoogleTest owns the
// appended object and deletes it.
[[maybe_unused]] const bool kRunReporterInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new RunReporter);
  return true;
}();

RunResult RunCommand(const std::vector<std::string>& command,
                     const std::vector<std::string>& arguments,
                     const RunOptions& options) {
  ScratchDir capture;
  // Files rather than pipes: the child cannot block on a full pipe while the parent does nothing
  // but wait for its end.
  const std::string out = capture.path() + "/stdout";
  const std::string err = capture.path() + "/stderr";
  const pid_t child = ::fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  // RunChild never returns, so the code below runs in the parent alone.
  if (child == 0) {
    RunChild(command, arguments, options, out, err);
  }
  RunResult result;
  const int waitStatus =
      WaitWithTimeout(child, options.timeoutSeconds, result.timedOut);
  // An exit with 3 gives status 3 and signal 0; a death by SIGKILL gives status -1 and signal 9.
  result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  result.signal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
  // The other targets create no such file, and `result.out` stays empty for them.
  if (options.stdoutTarget == StdoutTarget::kCapture) {
    result.out = ReadWholeFile(out);
  }
  result.err = ReadWholeFile(err);
  std::string line;
  for (const std::string& word : command) {
    line += word + " ";
  }
  for (const std::string& word : arguments) {
    line += word + " ";
  }
  // Recorded before the caller can check the result, so that a failing check finds this run in the
  // list. The joined line is for display only: words are not quoted.
  RunsOfThisTest().push_back({line, result});
  return result;
}

}  // namespace

RunResult RunKovrel(const std::vector<std::string>& arguments,
                    const RunOptions& options) {
  return RunCommand(ProgramCommand(), arguments, options);
}

RunResult RunProgram(const std::string& program,
                     const std::vector<std::string>& arguments,
                     const RunOptions& options) {
  return RunCommand({program}, arguments, options);
}

RunResult RunBuiltProgram(const std::string& program,
                          const std::vector<std::string>& arguments,
                          const RunOptions& options) {
  return RunCommand(BuiltProgramCommand(program), arguments, options);
}

bool RunsThroughLauncher() {
  return FromEnvironment("KOVREL_LAUNCHER", nullptr) != nullptr;
}

bool RunsUnderSingleByteCodePage() {
  const char* singleByte =
      FromEnvironment("KOVREL_SINGLE_BYTE_LOCALE", nullptr);
  const char* child = FromEnvironment("KOVREL_CHILD_LOCALE", nullptr);
  // Both variables must be set and equal as text; two spellings of one locale do not match.
  return singleByte != nullptr && child != nullptr &&
         std::strcmp(singleByte, child) == 0;
}

}  // namespace kovrel::test
