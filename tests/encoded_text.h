// The text of encoded words for the tests of the header lines and of the
// base64 runs.
#pragma once

#include <cstddef>
#include <string>

namespace kovrel::test {

inline const std::string kOpener = "=?ISO-2022-JP?B?";

// base64 of `bytes`, padded with "=".
std::string Base64(const std::string& bytes);

// An encoded word of `bytes`: the opener, their base64, the closer.
std::string Word(const std::string& bytes);

// Two-byte text of `pairs` pairs between its escapes: a word's usual bytes.
std::string Jis(std::size_t pairs);

// base64 text long enough for every vector step and its tail: 160
// characters, 40 groups.
inline const std::string kLongText = Base64(Jis(58));

}  // namespace kovrel::test
