// The two line passes as plain byte-by-byte loops: what DecodeEncodedWords
// and ConvertJisLine must write for a line, whatever their block scans do.
#pragma once

#include <cstdint>
#include <string>

namespace kovrel::reference {

// The line is read up to its first zero byte, as the passes read it. The
// result is the bytes before the terminator the pass writes; a decoded
// word may hold zero bytes, which then appear in it.
std::string ReferenceDecode(const std::string& line);

// Converts under the current ActiveCodePage; `kanjiMode` carries the set
// in force in and out.
std::string ReferenceConvert(const std::string& line, std::int32_t& kanjiMode);

}  // namespace kovrel::reference
