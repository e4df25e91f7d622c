/*
 * Two separate loops over one line: the first replaces base64 encoded words with their bytes, the
 * second follows the escapes that switch between one-byte and two-byte sets and converts pairs.
 * Both call the program's own DecodeBase64Group and ConvertJisPair, so a comparison with them
 * tests the scanning and the state, not the arithmetic inside those two.
 */
#include "reference/line_passes.h"

#include <cstddef>

#include "codepage/active_code_page.h"
#include "convert/line_decoder.h"

namespace kovrel::reference {
namespace {

constexpr unsigned char kEsc = 0x1B;

// Whether the opener of an encoded word, in any case, starts at s[i].
bool IsOpener(const std::string& s, std::size_t i) {
  static const std::string kOpener = "=?ISO-2022-JP?B?";
  for (std::size_t k = 0; k < kOpener.size(); ++k) {
    // Past the end a zero byte is compared, which matches no character of the opener, so a cut
    // opener fails without a separate length check.
    char c = i + k < s.size() ? s[i + k] : '\0';
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
    if (c != kOpener[k]) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ReferenceDecode(const std::string& line) {
  const std::string s = line.substr(0, line.find('\0'));
  std::string out;
  bool inWord = false;
  std::size_t i = 0;
  while (i < s.size()) {
    if (!inWord) {
      if (IsOpener(s, i)) {
        inWord = true;
        // The length of the opener that IsOpener has just matched.
        i += 16;
      } else {
        out += s[i++];
      }
    } else if (s[i] == '?' && i + 1 < s.size() && s[i + 1] == '=') {
      inWord = false;
      i += 2;
    } else if (s.size() - i < 4) {
      // Fewer than four characters cannot form a group, so the rest is dropped and an escape to
      // the one-byte set is written: "GyR" after the opener yields just that escape. A word that
      // runs out exactly after a whole group adds nothing.
      out += "\x1b(J";
      break;
    } else {
      unsigned char bytes[3];
      const int count = DecodeBase64Group(s.c_str() + i, bytes);
      out.append(reinterpret_cast<const char*>(bytes),
                 static_cast<std::size_t>(count));
      i += 4;
    }
  }
  return out;
}

std::string ReferenceConvert(const std::string& line, std::int32_t& kanjiMode) {
  const std::string s = line.substr(0, line.find('\0'));
  std::string out;
  std::size_t i = 0;
  // Reads zero past the end, so a cut escape matches none of the switches below. Its ESC is then
  // copied alone, and in two-byte mode the bytes after it are taken as pairs again.
  auto at = [&](std::size_t k) {
    return k < s.size() ? static_cast<unsigned char>(s[k]) : 0;
  };
  while (i < s.size()) {
    const unsigned char c = at(i);
    if (c == kEsc && at(i + 1) == '$' &&
        (at(i + 2) == 'B' || at(i + 2) == '@')) {
      kanjiMode = kTwoByteSet;
      i += 3;
    } else if (c == kEsc && at(i + 1) == '(' &&
               (at(i + 2) == 'J' || at(i + 2) == 'B')) {
      kanjiMode = kOneByteSet;
      i += 3;
    } else if (c != kEsc && kanjiMode == kTwoByteSet) {
      // A lead byte without its partner is dropped under code page 932 and copied under any other;
      // the mode stays two-byte for the next line.
      if (i + 1 == s.size()) {
        if (ActiveCodePage != 932) {
          out += static_cast<char>(c);
        }
        break;
      }
      // The first byte is the high one: 0x30 0x21 is passed as 0x3021. A zero result writes
      // nothing, yet both bytes are consumed, which keeps the following pairs aligned.
      const std::uint32_t code = ConvertJisPair(c * 256u + at(i + 1));
      if (code != 0) {
        out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
      }
      i += 2;
    } else {
      out += static_cast<char>(c);
      ++i;
    }
  }
  return out;
}

}  // namespace kovrel::reference
