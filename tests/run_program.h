// Runs the built kovrel, or another program, as a child process and
// captures what it prints.
#pragma once

#include <string>
#include <vector>

namespace kovrel::test {

// kBrokenPipe: a pipe whose reading end is already closed.
enum class StdoutTarget { kCapture, kDevFull, kClosed, kBrokenPipe };

struct RunOptions {
  std::string workingDir;                // empty: the test's own
  std::vector<std::string> environment;  // "NAME=value" set in the child
  StdoutTarget stdoutTarget = StdoutTarget::kCapture;
  std::string stdinPath;  // a file for standard input; empty: none (closed)
  bool ignoreSigpipe = false;  // the child starts with SIGPIPE ignored
  int timeoutSeconds = 60;  // then the child is killed: a hang fails the test
};

struct RunResult {
  std::string out;  // exact bytes on standard output
  std::string err;  // exact bytes on standard error
  int status = -1;  // exit status, or -1 when it did not exit normally
  int signal = 0;   // the signal that ended it, or 0
  bool timedOut = false;
};

RunResult RunKovrel(const std::vector<std::string>& arguments,
                    const RunOptions& options = {});

// The same for any program, named by its path.
RunResult RunProgram(const std::string& program,
                     const std::vector<std::string>& arguments,
                     const RunOptions& options = {});

// The same for a program of this build (a copy of kovrel elsewhere): in a
// cross build it runs under the same emulator as the tests.
RunResult RunBuiltProgram(const std::string& program,
                          const std::vector<std::string>& arguments,
                          const RunOptions& options = {});

// Whether kovrel is started through a launcher (KOVREL_LAUNCHER: kovrel.exe
// under wine), whose own files take a descriptor the test closes.
bool RunsThroughLauncher();

// Whether kovrel runs under a single-byte code page, where no two-byte code
// is converted: its locale (KOVREL_CHILD_LOCALE) is the one the test run
// names for such a code page (KOVREL_SINGLE_BYTE_LOCALE).
bool RunsUnderSingleByteCodePage();

}  // namespace kovrel::test
