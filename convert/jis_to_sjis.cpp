// Conversion of ISO-2022-JP text to Shift_JIS.
#include "codepage/active_code_page.h"
#include "convert/line_decoder.h"

namespace kovrel {
namespace {

constexpr unsigned char kEsc = 0x1B;

bool InJisRange(std::uint32_t b) { return b >= 0x21 && b <= 0x7E; }

}  // namespace

std::uint32_t ConvertJisPair(std::uint32_t pair) {
  if (ActiveCodePage != 932) {
    return pair;
  }
  std::uint32_t h = (pair >> 8) & 0xFF;
  std::uint32_t l = pair & 0xFF;
  if (!InJisRange(h) || !InJisRange(l)) {
    return 0;
  }
  if (h % 2 == 1) {
    l += (l <= 0x5F) ? 0x1F : 0x20;
  } else {
    l += 0x7E;
  }
  h = (h - 0x21) / 2 + 0x81;
  if (h > 0x9F) {
    h += 0x40;
  }
  return h * 256 + l;
}

void ConvertJisLine(const char* in, char* out, std::int32_t& kanjiMode) {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  auto* q = reinterpret_cast<unsigned char*>(out);
  while (*p != 0) {
    const unsigned char c = *p;
    if (c == kEsc) {
      if (p[1] == '$' && (p[2] == 'B' || p[2] == '@')) {
        kanjiMode = 1;
        p += 3;
      } else if (p[1] == '(' && (p[2] == 'J' || p[2] == 'B')) {
        kanjiMode = 0;
        p += 3;
      } else {
        *q++ = c;
        ++p;
      }
    } else if (kanjiMode == 1) {
      const unsigned char d = p[1];
      if (d == 0) {
        // A lone first byte at the end of the line has no partner.
        if (ActiveCodePage != 932) {
          *q++ = c;
        }
        ++p;
        break;
      }
      p += 2;
      const std::uint32_t code = ConvertJisPair(c * 256u + d);
      if (code != 0) {
        *q++ = static_cast<unsigned char>(code >> 8);
        *q++ = static_cast<unsigned char>(code & 0xFF);
      }
    } else {
      *q++ = c;
      ++p;
    }
  }
  *q = 0;
}

}  // namespace kovrel
