// convert/ turns the bytes of a line into Shift_JIS, without allocation or
// files. It may include codepage/, simd/ and text/, never fileio/ or app/.
//
// Turns one zero-terminated line of a mail into Shift_JIS in two passes:
// first MIME "B" encoded words in ISO-2022-JP are decoded, then the
// ISO-2022-JP text is converted. Neither pass allocates or lengthens the
// text, so each may write into a buffer as large as its input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/base64_run.h"
#include "convert/jis_word.h"

namespace kovrel {

// The values of KanjiMode: the set in force, carried from line to line.
inline constexpr std::int32_t kOneByteSet = 0;  // ASCII / JIS X 0201 Roman
inline constexpr std::int32_t kTwoByteSet = 1;  // JIS X 0208

// Replaces every "=?ISO-2022-JP?B?...?=" word in `in` by the bytes its
// base64 text stands for and writes the zero-terminated result to `out`.
void DecodeEncodedWords(const char* in, char* out);

// The same for the bytes of `in`, which hold no zero byte; reads no
// further. Returns the length of the line in `out`: the bytes before its
// first zero byte. That is fewer than the bytes written when a word decodes
// to a zero byte, which ends the line for the pass after this one.
std::size_t DecodeEncodedWords(std::string_view in, char* out);

// What the line in `out` holds for a writer that turns every LF into CR LF
// and for a fused kernel, both of which must know whether a word decoded
// to a byte that a line read from a file never holds.
struct DecodedLine {
  std::size_t length;   // as DecodeEncodedWords returns it
  bool decodedLineEnd;  // some word decoded to an LF or a CR
};

// DecodeEncodedWords, telling also of the line ends decoded.
DecodedLine DecodeEncodedWordsOfLine(std::string_view in, char* out);

// What ConvertSimpleHeaderLine returns for a line it leaves to the two
// passes.
inline constexpr std::size_t kNotSimple = static_cast<std::size_t>(-1);

// Both passes over `in` (no zero byte) at once, for the common header line
// under code page 932 with the one-byte set in force: no ESC in the text
// outside its words, and
// each word's text a switch to the two-byte set, pairs within 0x21..0x7E
// and a switch back (that after a word cut by the end of the line too).
// Returns the length of what ConvertJisLine would make of what
// DecodeEncodedWords makes of `in`, which is stored in `out` without a
// terminator, the one-byte set left in force; kNotSimple for any other
// line, with bytes of no meaning stored in `out` and `work`. Each buffer
// takes as many bytes as `in` holds, plus one. Reads up to
// kSimpleHeaderLineReadPast bytes past the end of `in`, whatever they hold
// (a line of the memory image, whose zero bytes after the data are there
// to read), so that a word's text is taken in whole blocks.
std::size_t ConvertSimpleHeaderLine(std::string_view in, char* work, char* out);
inline constexpr std::size_t kSimpleHeaderLineReadPast = 64;

// The forms that the one pass uses: the base64 run form in force and the
// usual word's step that goes with it (only the AVX2 form has one). The
// line loop looks them up once for a file, so that no line asks again.
struct HeaderLineForms {
  Base64RunDecoder decodeRun;
  UsualWordConverter usualWord;
};
HeaderLineForms ActiveHeaderLineForms();

// ConvertSimpleHeaderLine with the forms given, which the one above looks
// up itself.
std::size_t ConvertSimpleHeaderLine(std::string_view in, char* work, char* out,
                                    const HeaderLineForms& forms);

// Decodes the four base64 characters at `in` into three bytes at `out` and
// returns how many of them count (1, 2 or 3, from the "=" padding).
int DecodeBase64Group(const char* in, unsigned char* out);

// Converts ISO-2022-JP text to Shift_JIS, dropping the escapes that switch
// between the one-byte and the two-byte set. `kanjiMode` (kOneByteSet or
// kTwoByteSet) carries the set in force from one line to the next. `out`
// is a buffer of its own: blocks stored past the end of a run would
// overwrite input not yet read.
void ConvertJisLine(const char* in, char* out, std::int32_t& kanjiMode);

// The same for the bytes of `in`, which hold no zero byte; reads no
// further. Returns the length of the line in `out`, before its terminator.
std::size_t ConvertJisLine(std::string_view in, char* out,
                           std::int32_t& kanjiMode);

// Maps a JIS X 0208 pair (first byte * 256 + second) to its Shift_JIS code
// in the same form, or 0 when it has none. Outside code page 932 the pair
// is returned unchanged.
std::uint32_t ConvertJisPair(std::uint32_t pair);

}  // namespace kovrel
