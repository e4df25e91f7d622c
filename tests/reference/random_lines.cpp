/*
 * Builds text from a chain of choices, each made by Below, which takes them either from a seeded
 * generator or from the caller's bytes. Since every choice moves that one source on, adding,
 * removing or reordering a draw, or resizing a list of pieces, changes all the text that follows
 * for the same seed or input.
 */
#include "reference/random_lines.h"

namespace kovrel::reference {

const char* NameOf(LineEnd end) {
  switch (end) {
    case LineEnd::kLf:
      return "LF";
    case LineEnd::kCrLf:
      return "CR LF";
    case LineEnd::kCr:
      return "CR";
    case LineEnd::kNul:
      return "NUL";
    case LineEnd::kAny:
      break;
  }
  return "any";
}

const std::vector<std::string>& MailPieces(bool clean) {
  static const std::vector<std::string> kClean = {"\x1b$B",
                                                  "\x1b(B",
                                                  "\x1b(J",
                                                  "\x1b$@",
                                                  "0!",
                                                  "~~",
                                                  "$\"%`",
                                                  "!",
                                                  "_`",
                                                  "`_",
                                                  "plain text ",
                                                  "A",
                                                  "?",
                                                  "Subject: ",
                                                  std::string(70, 'x'),
                                                  std::string(40, '0')};
  // Starts with the pieces of kClean in the same order, so an index below that list's size names
  // the same piece in both.
  static const std::vector<std::string> kAll = [] {
    std::vector<std::string> all = kClean;
    all.insert(all.end(),
               {"\x1b(I", "\x1b", "\x1b$", "=", "=?", "\r", "\x7f", "\x80"});
    return all;
  }();
  return clean ? kClean : kAll;
}

std::uint32_t RandomLines::NextByte() {
  // Once the bytes run out each choice is 0: the first piece, no pieces for a line, or LF for
  // kAny. Text still ends, as its loops are bounded by counts.
  if (left_ == 0) {
    return 0;
  }
  --left_;
  return *data_++;
}

std::uint32_t RandomLines::Below(std::uint32_t n) {
  if (fromBytes_) {
    std::uint32_t value = NextByte();
    // One byte covers at most 256 outcomes. With n = 1000 the bytes 0x01 0x02 make 258, the first
    // being the high one.
    if (n > 256) {
      value = value << 8 | NextByte();
    }
    return value % n;
  }
  // The state wraps modulo 2^64 by design. The result comes from the top 31 bits, because the low
  // bits of such a generator repeat after short periods.
  state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<std::uint32_t>(state_ >> 33) % n;
}

std::string RandomLines::Line(const std::vector<std::string>& pieces,
                              std::uint32_t count) {
  std::string line;
  for (std::uint32_t i = 0; i < count; ++i) {
    line += pieces[Below(static_cast<std::uint32_t>(pieces.size()))];
  }
  return line;
}

std::string_view RandomLines::Terminator(LineEnd end) {
  if (end == LineEnd::kAny) {
    // The table holds only the four concrete ends, so kAny cannot reach the switch below.
    end = kLineEnds[Below(4)];
  }
  switch (end) {
    case LineEnd::kCrLf:
      return "\r\n";
    case LineEnd::kCr:
      return "\r";
    case LineEnd::kNul:
      // The length is explicit because a view made from a C string alone would end before the zero
      // byte.
      return {"", 1};
    default:
      return "\n";
  }
}

std::string RandomLines::Text(const std::vector<std::string>& pieces,
                              std::uint32_t lines, std::uint32_t maxPieces,
                              LineEnd end) {
  std::string text;
  for (std::uint32_t i = 0; i < lines; ++i) {
    // The number of pieces is drawn first, then the pieces, then the terminator if it is kAny. The
    // number may be 0, which gives an empty line; `maxPieces` must not be 0, as Below divides by
    // it.
    text += Line(pieces, Below(maxPieces));
    text += Terminator(end);
  }
  return text;
}

}  // namespace kovrel::reference
