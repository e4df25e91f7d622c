// The conversion of one encoded word's decoded text where it has the usual
// shape, for the line decoder's one-pass form of a header line
// (ConvertSimpleHeaderLine). Inside convert/ only.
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

}  // namespace kovrel
