// Lines of mail text made of pieces drawn at random, with the line end as a
// parameter, for the tests (a fixed seed) and the fuzz targets (the choices
// read from the fuzzer's bytes, so that its mutations steer the text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kovrel::reference {

// kAny: each line draws one of the other four.
enum class LineEnd { kLf, kCrLf, kCr, kNul, kAny };

inline constexpr LineEnd kLineEnds[] = {LineEnd::kLf, LineEnd::kCrLf,
                                        LineEnd::kCr, LineEnd::kNul};

// "LF", "CR LF", "CR", "NUL" or "any", for messages.
const char* NameOf(LineEnd end);

// The pieces of mail text the fused pass meets: the four switching escapes
// and cut or unknown ones, pairs (also at the steps of the pair
// arithmetic), plain text, halves of an encoded word's opener, a stray CR,
// bytes outside the two-byte range, a Subject, runs longer than a block.
// `clean` leaves out those that may decline a line wherever they stand
// (unknown and cut escapes, "=", CR, 0x7F, 0x80), so that runs of many
// taken lines occur.
const std::vector<std::string>& MailPieces(bool clean);

class RandomLines {
 public:
  // A fixed-seed pseudo-random sequence of choices.
  explicit RandomLines(std::uint64_t seed) : state_(seed) {}
  // The choices taken from `data` in turn, one byte each (two for more than
  // 256 outcomes), then zero once it runs out; `data` must outlive this.
  RandomLines(const std::uint8_t* data, std::size_t size)
      : data_(data), left_(size), fromBytes_(true) {}

  // A choice in [0, n), n > 0.
  std::uint32_t Below(std::uint32_t n);

  // `count` pieces drawn from `pieces`.
  std::string Line(const std::vector<std::string>& pieces, std::uint32_t count);

  // The bytes that end a line: those of `end`, or of one drawn for kAny.
  std::string_view Terminator(LineEnd end);

  // `lines` lines, each of fewer than `maxPieces` pieces, each ended by
  // `end`.
  std::string Text(const std::vector<std::string>& pieces, std::uint32_t lines,
                   std::uint32_t maxPieces, LineEnd end);

 private:
  std::uint32_t NextByte();

  std::uint64_t state_ = 0;
  const std::uint8_t* data_ = nullptr;
  std::size_t left_ = 0;
  bool fromBytes_ = false;
};

}  // namespace kovrel::reference
