// kovrel with a clock: runs the program's own steps on FILE, its output to
// standard output as kovrel writes it, and appends to TIMES one line of
// milliseconds: the load (Open, which reads the whole file into the fresh
// memory image), the conversion (ConvertFile and the final flush, less
// their writes) and the writes (the sink's calls, which wait for the pipe's
// reader). The shipped program times nothing; this one exists for
// `make bench`.
//   split FILE TIMES
#include <time.h>

#include <cstdio>

#include "app/code_page_startup.h"
#include "app/convert_file.h"
#include "app/standard_output.h"
#include "app/text_output.h"
#include "fileio/file_object.h"

namespace {

double Now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) +
         static_cast<double>(now.tv_nsec) * 1e-9;
}

double writeSeconds = 0;

int TimedWrite(void* context, const char* data, std::size_t size) {
  const double start = Now();
  const int error = kovrel::WriteStandardOutput(context, data, size);
  writeSeconds += Now() - start;
  return error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: split FILE TIMES\n");
    return 2;
  }
  kovrel::FixActiveCodePage();
  static kovrel::TextOutput out(TimedWrite, nullptr);
  kovrel::FileObject file;
  const double start = Now();
  if (!file.Open(argv[1],
                 kovrel::OpenInMemory | kovrel::OpenText | kovrel::ShareRead)) {
    std::fprintf(stderr, "split: cannot open %s\n", argv[1]);
    return 1;
  }
  const double loaded = Now();
  kovrel::WidenStandardOutputPipe(file.MemoryImage().size);
  kovrel::ConvertFile(file, out);
  const bool written = out.Flush();
  const double done = Now();
  if (!written) {
    std::fprintf(stderr, "split: cannot write\n");
    return 1;
  }
  std::FILE* times = std::fopen(argv[2], "a");
  if (times == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(times, "%.3f %.3f %.3f\n", (loaded - start) * 1e3,
               (done - loaded - writeSeconds) * 1e3, writeSeconds * 1e3);
  std::fclose(times);
  return 0;
}
