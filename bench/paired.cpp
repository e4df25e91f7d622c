// Runs two commands in turn, A B A B ..., each with its standard output
// read through a pipe and thrown away (as a reader of kovrel's output would
// take it), and prints the run-by-run ratios A / B of wall and user time:
// their median, minimum and maximum, then the medians of each command's
// own figures. Pairing the runs keeps the machine's drift (its load, the
// state of its free memory) out of the ratios: both runs of a pair meet
// nearly the same machine.
//   paired RUNS WARMUP A-COMMAND... -- B-COMMAND...
// Each command is a program and its arguments, run without a shell. The
// result is one line of numbers, in the order of `paired --fields`.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr char kFields[] =
    "wall-ratio-median wall-ratio-min wall-ratio-max "
    "user-ratio-median user-ratio-min user-ratio-max "
    "a-wall-ms b-wall-ms a-user-ms b-user-ms a-sys-ms b-sys-ms "
    "a-peak-kib b-peak-kib";

struct Run {
  double wall = 0;  // seconds
  double user = 0;
  double system = 0;
  long peakKib = 0;
};

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) +
         static_cast<double>(time.tv_usec) * 1e-6;
}

double Now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) +
         static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs `command` once with its output drained; exits the whole run when
// the command cannot start or fails, since a failed run times nothing.
Run RunOnce(const std::vector<char*>& command, std::vector<char>& drain) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) {
    std::perror("paired: pipe");
    std::exit(2);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                   O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  Run run;
  const double start = Now();
  pid_t child = 0;
  const int error = posix_spawnp(&child, command[0], &actions, nullptr,
                                 command.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (error != 0) {
    std::fprintf(stderr, "paired: cannot run %s: %s\n", command[0],
                 std::strerror(error));
    std::exit(2);
  }
  for (;;) {
    const ssize_t got = ::read(pipeEnds[0], drain.data(), drain.size());
    if (got > 0) continue;
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  ::close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("paired: wait4");
      std::exit(2);
    }
  }
  run.wall = Now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "paired: %s failed (status %d)\n", command[0], status);
    std::exit(2);
  }
  run.user = Seconds(usage.ru_utime);
  run.system = Seconds(usage.ru_stime);
  run.peakKib = usage.ru_maxrss;
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Min(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

double Max(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--fields") == 0) {
    std::printf("%s\n", kFields);
    return 0;
  }
  std::vector<char*> a;
  std::vector<char*> b;
  bool second = false;
  for (int i = 3; i < argc; ++i) {
    if (!second && std::strcmp(argv[i], "--") == 0) {
      second = true;
    } else {
      (second ? b : a).push_back(argv[i]);
    }
  }
  const int runs = argc > 3 ? std::atoi(argv[1]) : 0;
  const int warmup = argc > 3 ? std::atoi(argv[2]) : -1;
  if (runs < 1 || warmup < 0 || a.empty() || b.empty()) {
    std::fprintf(stderr,
                 "usage: paired RUNS WARMUP A-COMMAND... -- B-COMMAND...\n"
                 "       paired --fields\n");
    return 2;
  }
  a.push_back(nullptr);
  b.push_back(nullptr);
  std::vector<char> drain(1 << 20);
  for (int i = 0; i < warmup; ++i) {
    RunOnce(a, drain);
    RunOnce(b, drain);
  }
  std::vector<double> wallRatio, userRatio, aWall, bWall, aUser, bUser, aSys,
      bSys;
  long aPeak = 0;
  long bPeak = 0;
  for (int i = 0; i < runs; ++i) {
    const Run ra = RunOnce(a, drain);
    const Run rb = RunOnce(b, drain);
    wallRatio.push_back(ra.wall / rb.wall);
    // User time is counted in clock ticks by some systems: a run of none
    // makes no ratio.
    if (rb.user > 0) userRatio.push_back(ra.user / rb.user);
    aWall.push_back(ra.wall);
    bWall.push_back(rb.wall);
    aUser.push_back(ra.user);
    bUser.push_back(rb.user);
    aSys.push_back(ra.system);
    bSys.push_back(rb.system);
    aPeak = std::max(aPeak, ra.peakKib);
    bPeak = std::max(bPeak, rb.peakKib);
  }
  if (userRatio.empty()) userRatio.push_back(0);
  std::printf(
      "%.4f %.4f %.4f %.4f %.4f %.4f %.3f %.3f %.3f %.3f %.3f %.3f %ld %ld\n",
      Median(wallRatio), Min(wallRatio), Max(wallRatio), Median(userRatio),
      Min(userRatio), Max(userRatio), Median(aWall) * 1e3, Median(bWall) * 1e3,
      Median(aUser) * 1e3, Median(bUser) * 1e3, Median(aSys) * 1e3,
      Median(bSys) * 1e3, aPeak, bPeak);
  return 0;
}
