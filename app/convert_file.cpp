#include "app/convert_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "codepage/active_code_page.h"
#include "convert/fast_lines.h"
#include "convert/line_decoder.h"
#include "convert/line_rules.h"

namespace kovrel {
namespace {

static_assert(kImageSlack >= kFastLinesReadSlack,
              "the kernels read past the end of the image");

// Output room that any line the kernels take fits in; with less free, the
// buffer is flushed first.
constexpr std::size_t kStretchRoom =
    kFastLinesMaxLine + 2 + kFastLinesWriteSlack;
static_assert(kStretchRoom <= TextOutput::kCapacity);

class LineLoop {
 public:
  LineLoop(FileObject& file, TextOutput& out) : file_(file), out_(out) {}

  // One turn of the loop: reads, unfolds, decodes, converts and writes a
  // line. False, with nothing written, at the end of the file.
  bool ConvertLine() {
    const std::uint32_t n = file_.ReadLine(line_, kLineCapacity);
    if (n <= 1 && file_.IsAtEnd()) {
      return false;
    }
    // ReadLine counts the terminator; 0 comes with an empty line.
    std::size_t length = n > 0 ? n - 1 : 0;
    if (StartsWithSubjectHeader(reinterpret_cast<const unsigned char*>(line_),
                                length)) {
      subjectMode_ = true;
    } else if (subjectMode_) {
      if (line_[0] == ' ' || line_[0] == '\t') {
        std::memmove(line_, line_ + 1, length);  // terminator too
        --length;
      } else {
        out_.WriteLineBreak();
        subjectMode_ = false;
      }
    }
    length = DecodeEncodedWords({line_, length}, work_);
    out_.Write(line_, ConvertJisLine({work_, length}, line_, kanjiMode_));
    if (!subjectMode_) {
      out_.WriteLineBreak();
    }
    return true;
  }

  // Lets `kernel` take the whole lines it can from the memory image at the
  // current position straight into the output buffer, and moves past them.
  // Returns the input bytes taken.
  std::size_t ConvertFastLines(FastLinesKernel kernel) {
    const MemoryImageView image = file_.MemoryImage();
    // The file's last byte stays with the line loop: it knows what the end
    // of the file makes of the last line.
    if (image.data == nullptr || image.position + std::size_t{1} >= image.size) {
      return 0;
    }
    const std::size_t size = image.size - image.position - 1;
    const std::span<unsigned char> room = out_.Reserve(kStretchRoom);
    if (room.empty()) {
      return 0;  // a write has failed
    }
    const FastLinesResult done = kernel(image.data + image.position, size,
                                        room.data(), room.size(), kanjiMode_);
    out_.Commit(done.written);
    file_.AdvanceInImage(done.consumed);
    return done.consumed;
  }

  bool SubjectMode() const { return subjectMode_; }

  ConvertState State() const {
    return {kanjiMode_, subjectMode_, file_.GetPosition()};
  }

 private:
  FileObject& file_;
  TextOutput& out_;
  std::int32_t kanjiMode_ = 0;
  bool subjectMode_ = false;
  char line_[kLineCapacity];
  char work_[kLineCapacity];
};

}  // namespace

int ConvertFile(FileObject& file, TextOutput& out, ConvertState* end) {
  LineLoop loop(file, out);
  // The kernels convert pairs as code page 932 does and nothing else.
  const bool fast = ActiveCodePage == 932;
  const FastLinesKernel kernel = ActiveFastLinesKernel();
  // A file whose lines the kernel keeps declining (encoded words on most of
  // them, say) would pay for a wasted look at every line: after a few
  // refusals in a row the kernel sits out a stretch of lines before it is
  // asked again.
  constexpr int kRefusalsBeforeRest = 4;
  constexpr int kLinesOfRest = 32;
  int refusals = 0;
  int rest = 0;
  while (out.Error() == 0) {
    // A header being joined is left to the line loop.
    if (fast && !loop.SubjectMode()) {
      if (rest > 0) {
        --rest;
      } else if (loop.ConvertFastLines(kernel) != 0) {
        refusals = 0;
      } else if (++refusals == kRefusalsBeforeRest) {
        refusals = 0;
        rest = kLinesOfRest;
      }
    }
    if (!loop.ConvertLine()) {
      break;
    }
  }
  if (end != nullptr) {
    *end = loop.State();
  }
  return 0;
}

int ConvertFileByLines(FileObject& file, TextOutput& out, ConvertState* end) {
  LineLoop loop(file, out);
  while (out.Error() == 0 && loop.ConvertLine()) {
  }
  if (end != nullptr) {
    *end = loop.State();
  }
  return 0;
}

}  // namespace kovrel
