// The base64 text of an encoded word, many groups at a time: the plain
// form, group by group through DecodeBase64Group, and where the build has
// them an SSE2 form (four groups a step) and an AVX-512 one (sixteen). The line
// decoder uses the chosen one; tests and fuzz targets hold each to the plain
// form.
#pragma once

#include <cstddef>
#include <span>

namespace kovrel {

// A decoded byte that the line loop must write through TextOutput::Write,
// which gives an LF its CR, rather than convert in place. Internal linkage:
// the AVX-512 form's file includes it too.
static constexpr bool IsDecodedLineEnd(unsigned char b) {
  return b == '\n' || b == '\r';
}

// How far a run got: input bytes consumed (whole groups), output bytes
// written (three for each group), and whether any byte written is zero,
// or LF or CR.
struct Base64Run {
  std::size_t consumed;
  std::size_t written;
  bool heldZero;
  bool heldLineEnd;
};

// Decodes the groups of four at `in` (`size` bytes of a word's text after
// its opener) up to the first group that holds "=" (so also one that starts
// the closer "?=") or is cut by `size`; those are left to the caller, which
// knows the word's rules for them. Writes three bytes for each group, and
// may store bytes past them, but never at or past out + size; reads only
// the `size` bytes at `in`.
using Base64RunDecoder = Base64Run (*)(const unsigned char* in,
                                       std::size_t size, unsigned char* out);

// The plain form: the reference of the others.
Base64Run DecodeBase64RunPlain(const unsigned char* in, std::size_t size,
                               unsigned char* out);

// The form chosen for this build (the widest it has).
Base64RunDecoder ActiveBase64RunDecoder();

// For tests and fuzz targets: every form this build has, plain first.
struct Base64RunDecoderInfo {
  const char* name;
  Base64RunDecoder decoder;
};
std::span<const Base64RunDecoderInfo> AvailableBase64RunDecoders();
// Makes `name` the active form; false if this build lacks it.
bool PinBase64RunDecoderForTesting(const char* name);

}  // namespace kovrel
