/*
 * Reads line after line through ReaderModel until the position reaches `consumed`, passing each
 * through DecodeEncodedWords and then ConvertJisLine, with the kanji mode carried from one line to
 * the next. Only afterwards does it judge whether `consumed` was a permissible place to stop, so
 * the output is filled in even beside those faults.
 */
#include "reference/line_loop_model.h"

#include <vector>

#include "convert/line_decoder.h"
#include "reference/reader_model.h"

namespace kovrel::reference {

LineLoopResult ReferenceLineLoop(std::string_view text, std::size_t consumed,
                                 std::int32_t kanjiMode, TextEnd end) {
  constexpr std::uint32_t kLineCapacity = 4096;
  LineLoopResult result;
  result.kanjiMode = kanjiMode;
  if (consumed > text.size()) {
    result.fault = "consumed " + std::to_string(consumed) + " of " +
                   std::to_string(text.size()) + " bytes";
    return result;
  }
  // A byte that ends no line stands for the rest of the file.
  ReaderModel reader{std::string(text) +
                     (end == TextEnd::kMoreFollows ? "x" : "")};
  bool inSubject = false;
  std::string line;
  while (reader.position() < consumed) {
    const std::uint32_t count = reader.ReadLine(line, kLineCapacity);
    // A count of 1 means that no byte was stored. For "a\n\n" with `consumed` 3, the second line
    // is dropped at the end of the file, giving "a\r\n"; when more follows, the added "x" keeps
    // the reader short of its end and the result is "a\r\n\r\n".
    if (count <= 1 && reader.IsAtEnd()) {
      break;
    }
    if (line.compare(0, 9, "Subject: ") == 0) {
      inSubject = true;
    } else if (inSubject) {
      if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
        // Just one blank goes, and no CR LF is written while the header is open: "Subject: a\n
        // b\nc\n" becomes "Subject: ab\r\nc\r\n". The header's CR LF comes only with the first
        // line that is no fold.
        line.erase(0, 1);
      } else {
        result.output += "\r\n";
        inSubject = false;
      }
    }
    std::vector<char> decoded(line.size() + 1);
    std::vector<char> converted(line.size() + 1);
    const std::size_t length = DecodeEncodedWords(line, decoded.data());
    result.output.append(converted.data(),
                         ConvertJisLine({decoded.data(), length},
                                        converted.data(), result.kanjiMode));
    if (!inSubject) {
      result.output += "\r\n";
    }
  }
  // The reader stops only where a line ends or is cut, so overshooting proves a split line: with
  // "ab\ncd\n" and `consumed` 4 it stands at 6.
  if (reader.position() > consumed) {
    result.fault = "consumed " + std::to_string(consumed) +
                   " ends inside a line, which runs to " +
                   std::to_string(reader.position());
  } else if (end == TextEnd::kMoreFollows && consumed == text.size() &&
             !text.empty() && text.back() == '\r') {
    result.fault = "a CR ends the text: the next byte decides its line end";
  } else if (inSubject) {
    result.fault =
        "a header is still being joined at " + std::to_string(consumed);
  }
  return result;
}

}  // namespace kovrel::reference
