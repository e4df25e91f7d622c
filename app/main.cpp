// kovrel: prints a saved ISO-2022-JP mail as Shift_JIS with CR LF line ends.
#include <cstdio>
#include <cstring>

#include "app/code_page_startup.h"
#include "app/convert_file.h"
#include "app/standard_output.h"
#include "app/text_output.h"
#include "fileio/file_object.h"

namespace {

constexpr char kUsage[] =
    "convert JIS in text to SJIS\n"
    "usage: >kovrel intext\n"
    "print converted text to stdout\n";
constexpr char kOpenError[] = "file open error:";

// The second byte is read only after the first is known not to be the terminator, so an empty
// argument is not read past its end. "?", "-?" and "/?" all match.
bool AsksForUsage(const char* argument) {
  return argument[0] == '?' || (argument[0] != '\0' && argument[1] == '?');
}

int Run(int argc, char** argv, kovrel::TextOutput& out) {
  kovrel::FileObject file;
  if (argc != 2 || AsksForUsage(argv[1])) {
    out.Write(kUsage, sizeof kUsage - 1);
    return 1;
  }
  if (!file.Open(argv[1],
                 kovrel::OpenInMemory | kovrel::OpenText | kovrel::ShareRead)) {
    out.Write(kOpenError, sizeof kOpenError - 1);
    out.Write(argv[1], std::strlen(argv[1]));
    return 1;
  }
  // Comes after Open, which supplies the size, and before the first output is written.
  kovrel::WidenStandardOutputPipe(file.MemoryImage().size);
  return kovrel::ConvertFile(file, out);
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede Run, since ConvertFile chooses its path by ActiveCodePage.
  kovrel::FixActiveCodePage();
  // Static because the object holds its 256 KiB buffer inside itself, which is much to ask of a
  // stack.
  static kovrel::TextOutput out(kovrel::WriteStandardOutput, nullptr);
  const int status = Run(argc, argv, out);
  // Needed after usage and open errors as well: their text is still in the buffer when Run
  // returns.
  if (!out.Flush()) {
    // Lost output must not pass for a finished conversion.
    std::fprintf(stderr, "kovrel: cannot write to standard output: %s\n",
                 std::strerror(out.Error()));
    return 1;
  }
  return status;
}
