// The two benchmark corpora, byte for byte the same on every run.
#include "bench/corpus.h"

#include <cstdio>

namespace kovrel::bench {

std::uint32_t Random::Below(std::uint32_t n) {
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<std::uint32_t>((z >> 32) % n);
}

namespace {

constexpr char kToTwoByte[] = "\x1b$B";
constexpr char kToOneByte[] = "\x1b(B";

// Hiragana, katakana and the first-level kanji rows: all assigned.
void AppendJisPair(Random& random, std::string& out) {
  const std::uint32_t pick = random.Below(10);
  unsigned h;
  unsigned l;
  if (pick < 4) {
    h = 0x24;
    l = random.Between(0x21, 0x73);
  } else if (pick < 5) {
    h = 0x25;
    l = random.Between(0x21, 0x76);
  } else {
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

std::string EncodedWord(Random& random) {
  std::string jis;
  AppendJisRun(random, jis, random.Between(4, 12));
  std::string word = "=?ISO-2022-JP?B?";
  word += Base64(jis);
  word += "?=";
  return word;
}

}  // namespace

void AppendTextLine(Random& random, std::string& out) {
  const std::size_t start = out.size();
  const std::uint32_t target = random.Between(20, 120) - 1;
  while (out.size() - start + 8 < target) {
    const std::uint32_t room =
        target - static_cast<std::uint32_t>(out.size() - start);
    if (random.Below(2) == 0 && room >= 10) {
      AppendJisRun(random, out, random.Between(1, (room - 6) / 2 < 12
                                                      ? (room - 6) / 2
                                                      : 12));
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
  char line[128];
  std::snprintf(line, sizeof line,
                "From user%u@example.org Sat Dec 19 10:%02u:00 2026\n",
                random.Below(500), number % 60);
  out += line;
  std::snprintf(line, sizeof line, "From: user%u@example.org\n",
                random.Below(500));
  out += line;
  out += "To: reading-circle@example.org\n";
  out += "Subject: ";
  out += EncodedWord(random);
  out += '\n';
  const std::uint32_t folds = random.Between(1, 3);
  for (std::uint32_t i = 0; i < folds; ++i) {
    out += i % 2 == 0 ? ' ' : '\t';
    out += EncodedWord(random);
    out += '\n';
  }
  std::snprintf(line, sizeof line,
                "Date: Sat, 19 Dec 2026 10:%02u:00 +0900\n", number % 60);
  out += line;
  std::snprintf(line, sizeof line, "Message-ID: <%u.%u@example.org>\n",
                number, random.Below(100000));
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

}  // namespace kovrel::bench
