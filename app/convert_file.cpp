#include "app/convert_file.h"

#include <cstdint>
#include <cstring>

#include "convert/line_decoder.h"

namespace kovrel {
namespace {

constexpr std::uint32_t kLineCapacity = 4096;
constexpr char kSubject[] = "Subject: ";
constexpr std::size_t kSubjectLength = sizeof(kSubject) - 1;

}  // namespace

int ConvertFile(FileObject& file, TextOutput& out) {
  char line[kLineCapacity];
  char work[kLineCapacity];
  std::int32_t kanjiMode = 0;
  bool subjectMode = false;
  while (out.Error() == 0) {
    const std::uint32_t n = file.ReadLine(line, kLineCapacity);
    if (n <= 1 && file.IsAtEnd()) {
      break;
    }
    // ReadLine counts the terminator; 0 comes with an empty line.
    std::size_t length = n > 0 ? n - 1 : 0;
    if (std::strncmp(line, kSubject, kSubjectLength) == 0) {
      subjectMode = true;
    } else if (subjectMode) {
      if (line[0] == ' ' || line[0] == '\t') {
        std::memmove(line, line + 1, length);  // terminator too
        --length;
      } else {
        out.WriteLineBreak();
        subjectMode = false;
      }
    }
    length = DecodeEncodedWordsOfLength(line, length, work);
    out.Write(line, ConvertJisLineOfLength(work, length, line, kanjiMode));
    if (!subjectMode) {
      out.WriteLineBreak();
    }
  }
  return 0;
}

}  // namespace kovrel
