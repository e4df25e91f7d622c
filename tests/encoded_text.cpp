#include "encoded_text.h"

#include <cstdint>

namespace kovrel::test {

// Six bits a character, taken from the top of a window the bytes are
// shifted into.
std::string Base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t window = 0;
  int bits = 0;
  for (const char c : bytes) {
    window = (window << 8) | static_cast<unsigned char>(c);
    for (bits += 8; bits >= 6; bits -= 6) {
      out += kAlphabet[(window >> (bits - 6)) & 63];
    }
  }
  if (bits > 0) {
    out += kAlphabet[(window << (6 - bits)) & 63];
  }
  while (out.size() % 4 != 0) {
    out += '=';
  }
  return out;
}

std::string Word(const std::string& bytes) {
  return kOpener + Base64(bytes) + "?=";
}

std::string Jis(std::size_t pairs) {
  std::string s = "\x1b$B";
  for (std::size_t i = 0; i < pairs; ++i) {
    s += static_cast<char>(0x30 + i % 0x40);
    s += static_cast<char>(0x21 + (i * 7) % 0x5E);
  }
  return s + "\x1b(B";
}

}  // namespace kovrel::test
