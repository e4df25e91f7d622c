// The pipe on standard output is widened only for a file large enough to
// gain from it; a small mail leaves it as the system made it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

#include <gtest/gtest.h>

#include "app/standard_output.h"

namespace kovrel {
namespace {

// The size of a fresh pipe on standard output after
// WidenStandardOutputPipe(fileSize), or -1 when the pipe could not be had.
// Nothing may print while descriptor 1 is the pipe: GoogleTest's own
// output goes there too.
int PipeSizeAfterWidening(std::uint64_t fileSize, int& before) {
  int ends[2];
  if (::pipe(ends) != 0) {
    return -1;
  }
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(ends[1], STDOUT_FILENO);
  before = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
  WidenStandardOutputPipe(fileSize);
  const int after = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(ends[0]);
  ::close(ends[1]);
  return after;
}

TEST(StandardOutput, WidensThePipeForALargeFileOnly) {
  constexpr int kWide = 1 << 20;
  int before = 0;
  const int large = PipeSizeAfterWidening(std::uint64_t{100} << 20, before);
  ASSERT_GT(large, 0);
  if (before >= kWide) {
    GTEST_SKIP() << "a new pipe holds " << before << " bytes already";
  }
  if (large != kWide) {
    GTEST_SKIP() << "the system refuses a pipe of 1 MiB (it stays at " << large
                 << " bytes)";
  }
  struct Case {
    std::uint64_t fileSize;
    bool widened;
  };
  const Case cases[] = {
      {0, false},
      {650, false},  // a small mail
      {(64 << 10) - 1, false},
      {64 << 10, true},
      {(std::uint64_t{4} << 30) + 1, true},
  };
  for (const Case& c : cases) {
    const int after = PipeSizeAfterWidening(c.fileSize, before);
    EXPECT_EQ(after, c.widened ? kWide : before) << c.fileSize;
  }
}

}  // namespace
}  // namespace kovrel
