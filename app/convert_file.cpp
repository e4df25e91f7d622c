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
    if (std::strncmp(line, kSubject, kSubjectLength) == 0) {
      subjectMode = true;
    } else if (subjectMode) {
      if (line[0] == ' ' || line[0] == '\t') {
        std::memmove(line, line + 1, std::strlen(line));  // terminator too
      } else {
        out.WriteLineBreak();
        subjectMode = false;
      }
    }
    DecodeEncodedWords(line, work);
    ConvertJisLine(work, line, kanjiMode);
    out.Write(line, std::strlen(line));
    if (!subjectMode) {
      out.WriteLineBreak();
    }
  }
  return 0;
}

}  // namespace kovrel
