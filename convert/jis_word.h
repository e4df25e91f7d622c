// The conversion of one encoded word's decoded text where it has the usual
// shape, for the line decoder's one-pass form of a header line
// (ConvertSimpleHeaderLine), and the usual word's step that line_decoder.h
// names among the forms of that pass.
#pragma once

#include <cstddef>

namespace kovrel {

// Where `w` (`size` bytes) is a switch to the two-byte set, pairs whose
// bytes are all within 0x21..0x7E and a switch back to the one-byte set,
// stores at `q` the Shift_JIS that ConvertJisLine makes of it from the
// one-byte set under code page 932, and returns the end of it; otherwise
// nullptr, with bytes stored at `q` that mean nothing. Reads up to 12
// bytes past `w + size` and stores up to 15 past the end of what it
// converts.
unsigned char* ConvertTwoByteWord(const unsigned char* w, std::size_t size,
                                  unsigned char* q);

// Where the usual word of a header line ended: past its closer in the
// input, after its Shift_JIS in the output; a null `in` for a word left to
// the word-by-word steps.
struct UsualWord {
  const unsigned char* in;
  unsigned char* out;
};

// The bytes a UsualWordConverter may read past `end`: a window from
// `text` on, which is `end` where the line ends with the opener.
inline constexpr std::size_t kUsualWordReadPast = 64;

// Decodes and converts the text of the word at `text` (just after its
// opener; its line ends at `end`) into `q` in one step, where that text is
// 16 to 60 characters of whole groups (the last one padded or not) and the
// closer "?=" follows them, and the decoded bytes have the shape
// ConvertTwoByteWord takes: stores what the word-by-word steps
// (DecodeWordText, then ConvertTwoByteWord) make of it. For any other word,
// returns a null `in` having stored nothing that counts. Reads up to
// kUsualWordReadPast bytes past `end`. Stores up to 64 bytes from `q`, but
// no more than the word's opener, text and closer and one byte more: an
// output that never runs ahead of the input, in a buffer one byte longer
// than the line, holds them.
using UsualWordConverter = UsualWord (*)(const unsigned char* text,
                                         const unsigned char* end,
                                         unsigned char* q);

// The AVX2 one, which goes with the AVX2 base64 run form (the line decoder
// uses it where that form is the active one), or nullptr where this build
// has no AVX2 file. Its plain reference is the word-by-word steps.
UsualWordConverter Avx2UsualWordConverter();

}  // namespace kovrel
