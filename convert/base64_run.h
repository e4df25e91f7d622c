// The base64 text of an encoded word, many groups at a time: the plain
// form, group by group through DecodeBase64Group, and where the build has
// them an SSE2 form (four groups a step, base64_run.cpp) and an AVX-512 one
// (sixteen, base64_run_avx512.cpp, which includes this header through
// base64_run_forms.h). The line decoder (encoded_word.cpp) uses the chosen
// one; tests and fuzz targets hold each to the plain form.
#pragma once

#include <cstddef>
#include <span>

#include "convert/built_forms.h"
#include "text/line_end.h"

namespace kovrel {

// A decoded byte that the line loop must write through TextOutput::Write,
// which gives an LF its CR, rather than convert in place: the line decoder
// and each form test for them. Internal linkage, as the AVX-512 form's file,
// compiled with flags of its own, uses them too.
static constexpr bool IsDecodedLineEnd(unsigned char b) {
  return b == kLineFeed || b == kCarriageReturn;
}
// The OR of `equal(e)` over those bytes e: for a test of many decoded
// bytes at once (`equal` gives a mask of the bytes equal to e), as
// LineEndMask does for the line ends.
template <class Equal>
static constexpr auto DecodedLineEndMask(Equal equal) {
  return equal(kLineFeed) | equal(kCarriageReturn);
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

// The form chosen for this CPU: the widest it runs.
Base64RunDecoder ActiveBase64RunDecoder();

struct Base64RunDecoderInfo {
  const char* name;
  Base64RunDecoder decoder;
};
// Every form of this build, plain first, with what a CPU needs for it and
// whether this one runs it, as BuiltFastLinesKernels lists the kernels.
using BuiltBase64RunDecoder = BuiltForm<Base64RunDecoderInfo>;
std::span<const BuiltBase64RunDecoder> BuiltBase64RunDecoders();
// For tests and fuzz targets: makes `name` the active form; false where
// this build lacks it or this CPU cannot run it.
bool PinBase64RunDecoderForTesting(const char* name);

}  // namespace kovrel
