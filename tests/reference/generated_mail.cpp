/*
 * Builds mail messages one after another until the text reaches the wanted size. Each has two
 * plain header lines, a folded Subject, an empty line and a body of randomly chosen line kinds.
 * One seeded generator feeds every random choice, so adding, dropping or reordering a draw changes
 * all the text after it. The size is tested only between messages: the last is always finished,
 * and a size of 0 gives an empty string.
 */
#include "reference/generated_mail.h"

#include "reference/subject_folds.h"

namespace kovrel::reference {
namespace {

const std::string kToKanji = "\x1b$B";
const std::string kToAscii = "\x1b(B";

std::string Kanji(const std::string& pairs) {
  return kToKanji + pairs + kToAscii;
}

}  // namespace

std::string GeneratedMail(std::size_t size, std::uint64_t seed, LineEnd end) {
  RandomLines random(seed);
  const auto below = [&random](std::uint32_t n) { return random.Below(n); };
  const auto nl = [&random, end] {
    return std::string(random.Terminator(end));
  };
  const auto ascii = [&](std::size_t length) {
    std::string s;
    for (std::size_t i = 0; i < length; ++i) {
      s += static_cast<char>(0x20 + below(0x5F));
    }
    return s;
  };
  const auto pairs = [&](std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < 2 * count; ++i) {
      s += static_cast<char>(0x21 + below(0x5E));
    }
    return s;
  };
  std::string mail;
  while (mail.size() < size) {
    mail += "From: sender@example.com" + nl() +
            "To: =?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=" + nl();
    AppendFoldedSubject(
        mail, "Subject: ",
        [](std::uint32_t k) {
          return k == 0 ? "=?ISO-2022-JP?B?GyRCJDMkcyRLJEEkTxsoQg==?="
                        : "=?ISO-2022-JP?B?GyRCN29MPiROQjMkLRsoQg==?=";
        },
        [&] { return below(3); }, [](std::uint32_t) { return ' '; }, nl);
    mail += nl();
    for (std::uint32_t lines = 20 + below(200); lines > 0; --lines) {
      switch (below(40)) {
        case 0:
          mail += ascii(below(30)) + "\r\n";
          break;
        case 1:
          // No switch back to ASCII follows, so two-byte mode carries over into the next line.
          mail += kToKanji + pairs(below(30)) + "\r";
          break;
        case 2:
          // Lengths of 3990 to 4189 fall on both sides of 4095, where the line loop splits a line.
          mail += ascii(3990 + below(200)) + nl();
          break;
        case 3:
          mail += kToKanji + pairs(below(20)) + nl() + pairs(below(20)) + nl() +
                  pairs(1) + kToAscii + nl();
          break;
        case 4:
          // The extra byte makes the run odd: three pairs and "!" are 7 bytes, so the "!" pairs
          // with the ESC of the switch back.
          mail += kToKanji + pairs(below(10)) + "!" + kToAscii + nl();
          break;
        case 5:
          mail += ascii(below(20)) + "=?" + ascii(below(20)) + nl();
          break;
        case 6:
          mail += ascii(below(10)) + "\x1b(I" + ascii(below(10)) + nl();
          break;
        case 7:
          mail += nl();
          break;
        default:
          // The default takes 32 of the 40 values, which keeps ordinary lines, plain or with one
          // closed kanji run, in the majority.
          if (below(3) == 0) {
            mail += ascii(below(120)) + nl();
          } else {
            mail += ascii(below(20)) + Kanji(pairs(below(40))) +
                    ascii(below(20)) + nl();
          }
          break;
      }
    }
  }
  return mail;
}

}  // namespace kovrel::reference
