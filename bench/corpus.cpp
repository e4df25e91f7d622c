// The benchmark corpora, byte for byte the same on every run.
#include "bench/corpus.h"

#include <cstdio>

#include "reference/subject_folds.h"

namespace kovrel::bench {

using reference::AppendFoldedSubject;

// One SplitMix64 step, whose upper 32 bits are reduced to 0 through n - 1; n must not be 0. Each
// call advances the state once, so adding, removing or reordering a call changes all the corpus
// text drawn after it.
std::uint32_t Random::Below(std::uint32_t n) {
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<std::uint32_t>((z >> 32) % n);
}

namespace {

// Each escape is three bytes, so a run of n pairs takes 6 + 2n bytes; AppendTextLine counts on
// this. "$" and "(" are no hex digits, so "\x1b" ends before them.
constexpr char kToTwoByte[] = "\x1b$B";
constexpr char kToOneByte[] = "\x1b(B";

// Hiragana, katakana and the first-level kanji rows: all assigned.
void AppendJisPair(Random& random, std::string& out) {
  // Of ten picks, four give hiragana, one katakana and five kanji.
  const std::uint32_t pick = random.Below(10);
  unsigned h;
  unsigned l;
  if (pick < 4) {
    h = 0x24;
    // The hiragana row is assigned only up to 0x73 and the katakana row up to 0x76, hence the two
    // different limits.
    l = random.Between(0x21, 0x73);
  } else if (pick < 5) {
    h = 0x25;
    l = random.Between(0x21, 0x76);
  } else {
    // Stops before row 0x4F, the last of the first level, which is only partly filled.
    h = random.Between(0x30, 0x4E);
    l = random.Between(0x21, 0x7E);
  }
  out += static_cast<char>(h);
  out += static_cast<char>(l);
}

void AppendJisRun(Random& random, std::string& out, std::uint32_t pairs) {
  out += kToTwoByte;
  for (std::uint32_t i = 0; i < pairs; ++i) {
    AppendJisPair(random, out);
  }
  out += kToOneByte;
}

// Adds exactly `length` bytes, which AppendTextLine needs to hit its target. About one in six is a
// separator, and one in eight of those is a comma.
void AppendAsciiRun(Random& random, std::string& out, std::uint32_t length) {
  static constexpr char kLetters[] = "etaoinshrdlucmfwypvbgkqjxz";
  for (std::uint32_t i = 0; i < length; ++i) {
    if (random.Below(6) == 0) {
      out += random.Below(8) == 0 ? ',' : ' ';
    } else {
      out += kLetters[random.Below(26)];
    }
  }
}

// Each group of up to three bytes becomes four characters. A JIS run of 4 pairs is 14 bytes: five
// groups, the last with two bytes, so 20 characters ending in one "=".
std::string Base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    const std::size_t have = bytes.size() - i < 3 ? bytes.size() - i : 3;
    if (have > 1) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (have > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += have > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    out += have > 2 ? kAlphabet[group & 63] : '=';
  }
  return out;
}

char lineEnd() { return '\n'; }

// The word returns to the one-byte set before it ends, so it can be decoded by itself. With 12
// pairs the run is 30 bytes, 40 in Base64, and the whole word 58 characters, within the 75 that
// RFC 2047 allows.
std::string EncodedWord(Random& random) {
  std::string jis;
  AppendJisRun(random, jis, random.Between(4, 12));
  std::string word = "=?ISO-2022-JP?B?";
  word += Base64(jis);
  word += "?=";
  return word;
}

// JIS text as it is written: mostly kana and kanji, now and then a comma
// or a full stop.
void AppendProse(Random& random, std::string& out, std::uint32_t pairs) {
  out += kToTwoByte;
  for (std::uint32_t i = 0; i < pairs; ++i) {
    if (random.Below(12) == 0) {
      // Row 0x21 holds the punctuation: 0x2122 is the ideographic comma, 0x2123 the full stop.
      out += '\x21';
      out += random.Below(2) == 0 ? '\x22' : '\x23';
    } else {
      AppendJisPair(random, out);
    }
  }
  out += kToOneByte;
}

// One line of a mail body: mostly Japanese, some with a word or a number of
// ASCII in it, a few all ASCII, and blank lines between paragraphs.
void AppendBodyLine(Random& random, std::string& out) {
  // Out of 20 lines, about 2 are blank, 10 all Japanese, 6 mixed and 2 all ASCII.
  const std::uint32_t pick = random.Below(20);
  if (pick < 2) {
    // A paragraph ends.
  } else if (pick < 12) {
    AppendProse(random, out, random.Between(10, 36));
  } else if (pick < 18) {
    AppendProse(random, out, random.Between(3, 15));
    if (random.Below(2) == 0) {
      char number[16];
      std::snprintf(number, sizeof number, "%u", random.Below(10000));
      out += number;
    } else {
      AppendAsciiRun(random, out, random.Between(2, 12));
    }
    AppendProse(random, out, random.Between(3, 15));
  } else {
    AppendAsciiRun(random, out, random.Between(10, 60));
  }
  out += '\n';
}

// The hour wraps at midnight, so a caller may add seconds to a time of day: 86399 + 4 gives
// 00:00:03.
void AppendTime(std::uint32_t seconds, std::string& out) {
  char time[16];
  std::snprintf(time, sizeof time, "%02u:%02u:%02u", seconds / 3600 % 24,
                seconds / 60 % 60, seconds % 60);
  out += time;
}

}  // namespace

// Builds a line whose length, LF included, is the number drawn: the 1 taken off the target is the
// LF. No run is longer than the room left, and a last ASCII run fills the gap exactly.
void AppendTextLine(Random& random, std::string& out) {
  const std::size_t start = out.size();
  const std::uint32_t target = random.Between(20, 120) - 1;
  // Ends once 8 bytes or fewer are missing, too few for a worthwhile JIS run beside its 6 bytes of
  // escapes.
  while (out.size() - start + 8 < target) {
    const std::uint32_t room =
        target - static_cast<std::uint32_t>(out.size() - start);
    if (random.Below(2) == 0 && room >= 10) {
      // The pair count is capped by what fits after the escapes. With room 21 it is at most (21 -
      // 6) / 2 = 7 pairs, or 20 bytes, which leaves 1 byte for the fill below.
      AppendJisRun(
          random, out,
          random.Between(1, (room - 6) / 2 < 12 ? (room - 6) / 2 : 12));
    } else {
      AppendAsciiRun(random, out, random.Between(1, room < 24 ? room : 24));
    }
  }
  const std::size_t length = out.size() - start;
  if (length < target) {
    AppendAsciiRun(random, out, target - static_cast<std::uint32_t>(length));
  }
  out += '\n';
}

void AppendMessage(Random& random, std::uint32_t number, std::string& out) {
  // The index is ignored: each call draws a fresh word.
  const auto word = [&](std::uint32_t) { return EncodedWord(random); };
  char line[128];
  std::snprintf(line, sizeof line,
                "From user%u@example.org Sat Dec 19 10:%02u:00 2026\n",
                random.Below(500), number % 60);
  out += line;
  std::snprintf(line, sizeof line, "From: user%u@example.org\n",
                random.Below(500));
  out += line;
  out += "To: reading-circle@example.org\n";
  // The folds use a space for odd k and a tab for even k, so both kinds of folded line occur.
  AppendFoldedSubject(
      out, "Subject: ", word, [&] { return random.Between(1, 3); },
      [](std::uint32_t k) { return k % 2 == 1 ? ' ' : '\t'; }, lineEnd);
  std::snprintf(line, sizeof line, "Date: Sat, 19 Dec 2026 10:%02u:00 +0900\n",
                number % 60);
  out += line;
  std::snprintf(line, sizeof line, "Message-ID: <%u.%u@example.org>\n", number,
                random.Below(100000));
  out += line;
  out += "MIME-Version: 1.0\n";
  out += "Content-Type: text/plain; charset=ISO-2022-JP\n";
  out += "Content-Transfer-Encoding: 7bit\n";
  out += "\n";
  const std::uint32_t lines = random.Between(10, 60);
  for (std::uint32_t i = 0; i < lines; ++i) {
    AppendTextLine(random, out);
  }
  out += "\n";
}

void AppendMail(Random& random, std::uint32_t number, std::string& out) {
  const auto word = [&](std::uint32_t) { return EncodedWord(random); };
  char line[160];
  // Taken from the number, not drawn: mails are 37 seconds apart, and number 100 is sent at 3700
  // seconds, 01:01:40.
  const std::uint32_t sent = number * 37 % 86400;
  // Values used more than once are drawn up front, so that the sender agrees in the envelope, From
  // and signature. No call below draws twice among its own arguments, whose order of evaluation
  // C++ leaves open; keep it so, or the bytes could differ between compilers.
  const std::uint32_t sender = random.Below(500);
  const std::uint32_t reader = random.Below(50);
  const std::uint32_t relay = random.Between(1, 4);
  std::snprintf(line, sizeof line, "From user%u@example.net Sat Dec 19 ",
                sender);
  out += line;
  AppendTime(sent + 4, out);
  out += " 2026\n";
  // With a two-digit reader this text is 152 characters. Anything much longer needs a larger
  // `line`, since snprintf cuts what does not fit.
  std::snprintf(line, sizeof line,
                "Received: from mx%u.example.net (mx%u.example.net "
                "[192.0.2.%u])\n\tby mail.example.org with ESMTP id %08X\n"
                "\tfor <reader%u@example.org>; Sat, 19 Dec 2026 ",
                relay, relay, relay * 10 + 3, random.Below(0x7FFFFFFF), reader);
  out += line;
  AppendTime(sent + 4, out);
  out += " +0900 (JST)\n";
  const std::uint32_t client = random.Between(2, 254);
  std::snprintf(line, sizeof line,
                "Received: from [198.51.100.%u] (unknown [198.51.100.%u])\n"
                "\tby mx%u.example.net with ESMTPSA id %08X;\n"
                "\tSat, 19 Dec 2026 ",
                client, client, relay, random.Below(0x7FFFFFFF));
  out += line;
  // Relay headers are stacked newest first, so this earlier hop is stamped 1 second after sending
  // and the one above it 4 seconds after.
  AppendTime(sent + 1, out);
  out += " +0900\n";
  std::snprintf(line, sizeof line,
                "Message-ID: <20261219.%u.%05u@example.net>\n", number,
                random.Below(100000));
  out += line;
  out += "Date: Sat, 19 Dec 2026 ";
  AppendTime(sent, out);
  out += " +0900\n";
  std::string name;
  AppendProse(random, name, random.Between(2, 5));
  out += "From: =?ISO-2022-JP?B?";
  out += Base64(name);
  std::snprintf(line, sizeof line, "?= <user%u@example.net>\n", sender);
  out += line;
  std::snprintf(line, sizeof line, "To: reader%u@example.org\n", reader);
  out += line;
  AppendFoldedSubject(
      out, random.Below(4) == 0 ? "Subject: Re: " : "Subject: ", word,
      [&] { return random.Between(1, 3); },
      [&](std::uint32_t) { return random.Below(2) == 0 ? ' ' : '\t'; },
      lineEnd);
  out += "MIME-Version: 1.0\n";
  out += "Content-Type: text/plain; charset=ISO-2022-JP\n";
  out += "Content-Transfer-Encoding: 7bit\n";
  out += "\n";
  const std::uint32_t lines = random.Between(10, 60);
  // Keeps two of the drawn lines for the signature: 10 lines give 8 of body. Adding to i avoids
  // the wrap that an unsigned lines - 2 would risk.
  for (std::uint32_t i = 0; i + 2 < lines; ++i) {
    AppendBodyLine(random, out);
  }
  // Two hyphens and a space are the customary signature separator; the trailing space belongs to
  // it.
  out += "-- \n";
  AppendProse(random, out, random.Between(2, 5));
  std::snprintf(line, sizeof line, " <user%u@example.net>\n", sender);
  out += line;
  out += "\n";
}

// Only whole lines are added, so the result may pass `size` by less than one line. Each call
// starts a new Random, so a smaller corpus is a prefix of a larger one.
std::string TextCorpus(std::size_t size) {
  Random random;
  std::string text;
  while (text.size() < size) {
    AppendTextLine(random, text);
  }
  return text;
}

namespace {

// Stops only between mails, so the last one is complete and the text may exceed `size` by part of
// it. Size 0 gives an empty string.
std::string Mails(std::size_t size,
                  void (*append)(Random&, std::uint32_t, std::string&)) {
  Random random;
  std::string text;
  for (std::uint32_t number = 0; text.size() < size; ++number) {
    append(random, number, text);
  }
  return text;
}

}  // namespace

std::string MailboxCorpus(std::size_t size) {
  return Mails(size, AppendMessage);
}

std::string MailCorpus(std::size_t size) { return Mails(size, AppendMail); }

// Expects text with bare LF line ends: a CR already there is kept, so a second pass would give CR
// CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  // Allows for one line break in 16 bytes; with more, the string simply grows.
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace kovrel::bench
