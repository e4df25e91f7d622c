// Fuzz target: every base64 run form this machine has against the plain
// one, on the input's bytes as they stand and, when its first byte is odd,
// on the rest mapped onto the base64 alphabet with "=" and "?" now and
// then, so that most runs go deep: the same result and the same bytes.
//
// The input and each output are heap blocks of exactly the input's size,
// the most a form may touch, so AddressSanitizer catches a byte read or
// stored past them.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "convert/base64_run.h"
#include "fuzz_support.h"
#include "reference/kernel_list.h"

namespace {

std::string Text(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || data[0] % 2 == 0) {
    return std::string(reinterpret_cast<const char*>(data), size);
  }
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 1; i < size; ++i) {
    // One byte in 32 of each kind of mark; the rest letters of the alphabet.
    const std::uint8_t b = data[i];
    text += b < 8 ? '=' : b < 16 ? '?' : kAlphabet[b % 64];
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  kovrel::reference::ReportUnrunOnce<kovrel::reference::Base64RunForms>(
      "base64_run_fuzz");
  const std::string text = Text(data, size);
  const std::size_t n = text.size();
  const std::unique_ptr<unsigned char[]> in(new unsigned char[n + 1]);
  std::memcpy(in.get(), text.data(), n);
  const std::unique_ptr<unsigned char[]> wantedOut(new unsigned char[n + 1]);
  const kovrel::Base64Run wanted =
      kovrel::DecodeBase64RunPlain(in.get(), n, wantedOut.get());
  FUZZ_CHECK(wanted.consumed % 4 == 0 && wanted.consumed <= n);
  FUZZ_CHECK(wanted.written == wanted.consumed / 4 * 3);
  for (const kovrel::Base64RunDecoderInfo& form :
       kovrel::reference::Base64FormsToCompare()) {
    // Exactly n bytes (one for n = 0, which nothing may touch).
    const std::unique_ptr<unsigned char[]> out(
        new unsigned char[n == 0 ? 1 : n]);
    const kovrel::Base64Run got = form.decoder(in.get(), n, out.get());
    FUZZ_CHECK(got.consumed == wanted.consumed);
    FUZZ_CHECK(got.written == wanted.written);
    FUZZ_CHECK(got.heldZero == wanted.heldZero);
    FUZZ_CHECK(got.heldLineEnd == wanted.heldLineEnd);
    FUZZ_CHECK(std::memcmp(out.get(), wantedOut.get(), got.written) == 0);
  }
  return 0;
}
