// Runs the built kovrel, or another program, as a child process and
// captures what it prints.
#pragma once

#include <string>
#include <vector>

namespace kovrel::test {

enum class StdoutTarget { kCapture, kDevFull, kClosed };

struct RunOptions {
  std::string workingDir;               // empty: the test's own
  std::vector<std::string> environment;  // "NAME=value" set in the child
  StdoutTarget stdoutTarget = StdoutTarget::kCapture;
  int timeoutSeconds = 60;  // then the child is killed: a hang fails the test
};

struct RunResult {
  std::string out;  // exact bytes on standard output
  std::string err;  // exact bytes on standard error
  int status = -1;  // exit status, or -1 when it did not exit normally
  bool timedOut = false;
};

RunResult RunKovrel(const std::vector<std::string>& arguments,
                    const RunOptions& options = {});

// The same for any program, named by its path.
RunResult RunProgram(const std::string& program,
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
