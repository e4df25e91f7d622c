// Decoding of MIME "B" encoded words in ISO-2022-JP.
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "codepage/active_code_page.h"
#include "convert/base64_run.h"
#include "convert/base64_run_forms.h"
#include "convert/jis_word.h"
#include "convert/line_decoder.h"
#include "convert/line_rules.h"
#include "convert/short_copy.h"
#include "simd/simd.h"

#if defined(KOVREL_SIMD_SSE2)
#include <emmintrin.h>
#endif

namespace kovrel {
namespace {

constexpr char kOpener[] = "=?ISO-2022-JP?B?";
constexpr std::size_t kOpenerLength = sizeof(kOpener) - 1;
static_assert(kOpener[0] == kEncodedWordStart[0] &&
              kOpener[1] == kEncodedWordStart[1]);

// Ends a word cut by the end of its line, whose own closing escape is lost:
// the row of JIS X 0201 Roman, which returns to the one-byte set.
constexpr SwitchingEscape kEscapeAfterCutWord = kSwitchingEscapes[3];
static_assert(kEscapeAfterCutWord.set == kOneByteSet);

// Index of each byte in the base64 alphabet extended by "=" as value 64;
// bytes outside it count as 0.
constexpr std::array<unsigned char, 256> MakeBase64Values() {
  constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
  std::array<unsigned char, 256> values{};
  for (unsigned i = 0; kAlphabet[i] != '\0'; ++i) {
    values[static_cast<unsigned char>(kAlphabet[i])] =
        static_cast<unsigned char>(i);
  }
  return values;
}
constexpr std::array<unsigned char, 256> kBase64Values = MakeBase64Values();

bool StartsWithOpener(const unsigned char* p, const unsigned char* end) {
  if (end - p < static_cast<std::ptrdiff_t>(kOpenerLength)) {
    return false;
  }
#if defined(KOVREL_SIMD_SSE2)
  // The opener is 16 bytes: one compare, lower-case letters folded first
  // (signed compares: bytes from 0x80 up are negative, so not letters).
  static_assert(kOpenerLength == 16);
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i lower =
      _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('a' - 1)),
                    _mm_cmplt_epi8(bytes, _mm_set1_epi8('z' + 1)));
  const __m128i upper =
      _mm_sub_epi8(bytes, _mm_and_si128(lower, _mm_set1_epi8('a' - 'A')));
  const __m128i opener =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kOpener));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(upper, opener)) == 0xFFFF;
#else
  for (std::size_t i = 0; i < kOpenerLength; ++i) {
    const unsigned char c = p[i];
    const unsigned char upper =
        (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
    if (upper != static_cast<unsigned char>(kOpener[i])) {
      return false;
    }
  }
  return true;
#endif
}

// Copies the bytes at `p` up to the first "=" or `end` to `q` and returns
// how many. Where 16 bytes are left, blocks of 16 are stored whole: the
// output never runs ahead of the input, so they stay within its buffer.
// Fewer left, they go across whole, "=" or not: no opener fits there.
//
// With kFindEsc (the one pass, which may read 15 bytes past `end`), also
// sets `escapes` nonzero where an ESC is among the bytes copied, or among
// the others of the blocks read up to the "=", and then stops at once: at
// the start of the whole block that holds it, or at `end` after the last
// bytes. The test for an ESC in the text outside the words rides on the
// copy's loads, and a line of ISO-2022-JP text is left at its first block.
template <bool kFindEsc>
std::size_t CopyToEquals(const unsigned char* p, const unsigned char* end,
                         unsigned char* q, unsigned& escapes) {
  std::size_t i = 0;
#if defined(KOVREL_SIMD_SSE2)
  constexpr std::size_t kBlock = 16;
  static_assert(kOpenerLength >= kBlock);
  const auto escBits = [](__m128i block) {
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(kEsc)))));
  };
  for (; static_cast<std::size_t>(end - p) - i >= kBlock; i += kBlock) {
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + i), block);
    if constexpr (kFindEsc) {
      escapes |= escBits(block);
      if (escapes != 0) {
        return i;
      }
    }
    const auto equals = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('='))));
    if (equals != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(equals));
    }
  }
  const auto left = static_cast<std::size_t>(end - p) - i;
  if constexpr (kFindEsc) {
    static_assert(kSimpleHeaderLineReadPast >= kBlock - 1);
    // The last bytes in a whole block read past `end`, those past it left
    // out.
    escapes |=
        escBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))) &
        ((1u << left) - 1);
  }
  CopyFewerThan16(p + i, left, q + i);
  return i + left;
#else
  for (; p + i < end && p[i] != '='; ++i) {
    if constexpr (kFindEsc) {
      escapes |= p[i] == kEsc ? 1u : 0u;
    }
    q[i] = p[i];
  }
  return i;
#endif
}

// Where a copy got to in the input and in the output.
struct Position {
  const unsigned char* in;
  unsigned char* out;
};

// Copies the bytes at `p` up to the next opener or `end` to `q`. Outside a
// word only "=" can start something: the plain bytes before it go across
// as one block.
template <bool kFindEsc>
inline Position CopyToOpener(const unsigned char* p, const unsigned char* end,
                             unsigned char* q, unsigned& escapes) {
  for (;;) {
    const std::size_t plain = CopyToEquals<kFindEsc>(p, end, q, escapes);
    p += plain;
    q += plain;
    if (kFindEsc && escapes != 0) {
      return {p, q};  // the caller's to stop
    }
    if (p == end || StartsWithOpener(p, end)) {
      return {p, q};
    }
    *q++ = *p++;
  }
}

// Copies the text of the line from `p` to `end` outside its words to `q`
// and hands each word's text to `onWord`, with where its output goes; that
// returns where the word ends and its output ends, or a null output to
// stop. Returns the end of the output, or null where a word stopped it.
// With kFindEsc, `escapes` is set nonzero, and null returned, where the
// text outside the words holds an ESC (CopyToEquals).
template <bool kFindEsc, class OnWord>
inline unsigned char* ForEachWord(const unsigned char* p,
                                  const unsigned char* end, unsigned char* q,
                                  unsigned& escapes, OnWord onWord) {
  while (p < end) {
    const Position at = CopyToOpener<kFindEsc>(p, end, q, escapes);
    if (kFindEsc && escapes != 0) {
      return nullptr;
    }
    if (at.in == end) {
      return at.out;
    }
    const Position next = onWord(at.in + kOpenerLength, at.out);
    if (next.out == nullptr) {
      return nullptr;
    }
    p = next.in;
    q = next.out;
  }
  return q;
}

// DecodeBase64Group, inlined where the line pass uses it.
inline int DecodeGroup(const unsigned char* p, unsigned char* out) {
  int count = 3;
  if (p[3] == '=') {
    count = (p[2] == '=') ? 1 : 2;
  }
  const unsigned a = kBase64Values[p[0]];
  const unsigned b = kBase64Values[p[1]];
  const unsigned c = kBase64Values[p[2]];
  const unsigned d = kBase64Values[p[3]];
  out[0] = static_cast<unsigned char>(((a * 4) & 0xFF) | (b / 16));
  out[1] = static_cast<unsigned char>(((b * 16) & 0xFF) | (c / 4));
  out[2] = static_cast<unsigned char>(((c * 64) & 0xFF) | d);
  return count;
}

// Where the text of a word got to: past its closer (or at the end of the
// line that cut it), the output after its bytes, and what they held.
struct DecodedWord {
  const unsigned char* in;
  unsigned char* out;
  bool heldZero;
  bool heldLineEnd;
};

// Decodes the text of a word from `p`, just after its opener, to `q`: the
// groups as runs, a group with "=" alone, up to the closer "?=" or `end`.
// Stores no further than the word's text is long.
inline DecodedWord DecodeWordText(const unsigned char* p,
                                  const unsigned char* end, unsigned char* q,
                                  Base64RunDecoder decodeRun) {
  DecodedWord word{p, q, false, false};
  // After a run the loop comes back to the same group once, to see
  // whether it closes the word, then decodes it alone.
  bool afterRun = false;
  while (p < end) {
    if (p[0] == '?' && end - p >= 2 && p[1] == '=') {
      p += 2;
      break;
    }
    if (!afterRun) {
      // The groups without "=" in one run.
      const Base64Run run = decodeRun(p, static_cast<std::size_t>(end - p), q);
      p += run.consumed;
      q += run.written;
      word.heldZero = word.heldZero || run.heldZero;
      word.heldLineEnd = word.heldLineEnd || run.heldLineEnd;
      afterRun = true;
      continue;
    }
    afterRun = false;
    if (end - p < 4) {
      // The line ends inside a group: drop it and return to the one-byte
      // set, since the word's own closing escape is lost with it.
      q[0] = kEsc;
      q[1] = kEscapeAfterCutWord.kind;
      q[2] = kEscapeAfterCutWord.final;
      q += kSwitchingEscapeLength;
      p = end;
      break;
    }
    // A group that holds "=": all three bytes are stored and `count` of
    // them kept.
    const int count = DecodeGroup(p, q);
    for (int i = 0; i < count; ++i) {
      word.heldZero = word.heldZero || q[i] == 0;
      word.heldLineEnd = word.heldLineEnd || IsDecodedLineEnd(q[i]);
    }
    q += count;
    p += 4;
  }
  word.in = p;
  word.out = q;
  return word;
}

// The converter of the usual word that goes with the base64 run form
// `decodeRun`: the AVX2 one with the AVX2 form, so that each form pinned
// for comparing brings its own; none with the others.
UsualWordConverter UsualWordConverterFor(Base64RunDecoder decodeRun) {
#if defined(KOVREL_SIMD_X86)
  const Base64RunDecoderInfo* const avx2 = Avx2Base64RunDecoder();
  if (avx2 != nullptr && decodeRun == avx2->decoder) {
    return Avx2UsualWordConverter();
  }
#else
  (void)decodeRun;
#endif
  return nullptr;
}

}  // namespace

#if !defined(KOVREL_SIMD_X86)
// The x86 builds alone have the AVX2 file.
UsualWordConverter Avx2UsualWordConverter() { return nullptr; }
#endif

int DecodeBase64Group(const char* in, unsigned char* out) {
  return DecodeGroup(reinterpret_cast<const unsigned char*>(in), out);
}

void DecodeEncodedWords(const char* in, char* out) {
  DecodeEncodedWords({in, std::strlen(in)}, out);
}

std::size_t DecodeEncodedWords(std::string_view in, char* out) {
  return DecodeEncodedWordsOfLine(in, out).length;
}

DecodedLine DecodeEncodedWordsOfLine(std::string_view in, char* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const unsigned char* const end = p + in.size();
  auto* q = reinterpret_cast<unsigned char*>(out);
  const Base64RunDecoder decodeRun = ActiveBase64RunDecoder();
  // Set once a word decodes to a zero byte: only then does the line end
  // before the end of the output.
  bool decodedZero = false;
  bool decodedLineEnd = false;
  // The output stays behind the input by the opener at least, so each
  // word's stores stay in `out`.
  unsigned unused = 0;
  q = ForEachWord<false>(
      p, end, q, unused, [&](const unsigned char* text, unsigned char* at) {
        const DecodedWord word = DecodeWordText(text, end, at, decodeRun);
        decodedZero = decodedZero || word.heldZero;
        decodedLineEnd = decodedLineEnd || word.heldLineEnd;
        return Position{word.in, word.out};
      });
  *q = 0;
  if (decodedZero) {
    return {std::strlen(out), decodedLineEnd};
  }
  return {static_cast<std::size_t>(q - reinterpret_cast<unsigned char*>(out)),
          decodedLineEnd};
}

HeaderLineForms ActiveHeaderLineForms() {
  const Base64RunDecoder decodeRun = ActiveBase64RunDecoder();
  return {decodeRun, UsualWordConverterFor(decodeRun)};
}

std::size_t ConvertSimpleHeaderLine(std::string_view in, char* work,
                                    char* out) {
  return ConvertSimpleHeaderLine(in, work, out, ActiveHeaderLineForms());
}

std::size_t ConvertSimpleHeaderLine(std::string_view in, char* work, char* out,
                                    const HeaderLineForms& forms) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const unsigned char* const end = p + in.size();
  auto* q = reinterpret_cast<unsigned char*>(out);
  auto* const w = reinterpret_cast<unsigned char*>(work);
  if (ActiveCodePage != 932) {
    return kNotSimple;
  }
  const Base64RunDecoder decodeRun = forms.decodeRun;
  const UsualWordConverter usualWord = forms.usualWord;
  static_assert(kSimpleHeaderLineReadPast >= kUsualWordReadPast);
  // Without an ESC in the text outside the words, that text is copied as
  // it stands in the one-byte set, and each word's decoded text holds all
  // its escapes (an ESC in a word's base64 is a byte outside the alphabet
  // like any other).
  unsigned escapes = 0;
  q = ForEachWord<true>(
      p, end, q, escapes, [&](const unsigned char* text, unsigned char* at) {
        if (usualWord != nullptr) {
          const UsualWord word = usualWord(text, end, at);
          if (word.in != nullptr) {
            return Position{word.in, word.out};
          }
        }
        // A decoded zero, LF or CR, and the escape after a cut word where it
        // follows no whole pair, break the shape that ConvertTwoByteWord
        // takes; the escape after whole pairs is a switch back like any.
        const DecodedWord word = DecodeWordText(text, end, w, decodeRun);
        return Position{
            word.in,
            ConvertTwoByteWord(w, static_cast<std::size_t>(word.out - w), at)};
      });
  if (q == nullptr) {  // also where an ESC stopped the copy
    return kNotSimple;
  }
  return static_cast<std::size_t>(q - reinterpret_cast<unsigned char*>(out));
}

}  // namespace kovrel
