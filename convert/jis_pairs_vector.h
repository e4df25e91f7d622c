// ConvertJisPair's arithmetic on the 16-bit lanes of a vector of any width,
// written once for the sets that share it: jis_pairs_sse2.h,
// jis_pairs_avx2.h and jis_pairs_neon.h each give the operations on their
// vector and name the result. A Lanes type of a header for wider flags has
// internal linkage, so that its instantiation stays within the file that
// includes it:
//
//   struct Lanes {
//     using Block = ...;                   // one vector register
//     static Block Set(std::int16_t v);    // every lane v
//     static Block And(Block a, Block b);
//     static Block Or(Block a, Block b);
//     static Block Add(Block a, Block b);  // lane by lane, modulo 2^16
//     static Block Sub(Block a, Block b);
//     static Block ShiftRight1(Block a);   // lane by lane, zeros in
//     static Block ShiftRight8(Block a);
//     static Block ShiftLeft8(Block a);
//     static Block Greater(Block a, Block b);  // all ones where a > b
//     static Block Equal(Block a, Block b);    // all ones where a == b
//     static Block Select(Block where, Block ifSet, Block ifClear);
//     // Optional, where one instruction does it (NEON's test of bits): all
//     // ones where the lane is odd. Without it, an And and an Equal.
//     static Block Odd(Block a);
//   };
#pragma once

namespace kovrel {

template <class Lanes>
typename Lanes::Block OddLanes(typename Lanes::Block a) {
  if constexpr (requires { Lanes::Odd(a); }) {
    return Lanes::Odd(a);
  } else {
    return Lanes::Equal(Lanes::And(a, Lanes::Set(1)), Lanes::Set(1));
  }
}

// Each 16-bit lane of `block` holds a JIS X 0208 pair, first byte low and
// second byte high, both within 0x21..0x7E; returns the Shift_JIS pairs in
// the same layout. lead = (first - 0x21) / 2 + 0x81, 0x40 more above 0x9F;
// trail = second + 0x7E after an even first byte, else second + 0x1F, one
// more above 0x5F.
template <class Lanes>
typename Lanes::Block ConvertJisPairsOnLanes(typename Lanes::Block block) {
  using L = Lanes;
  const auto first = L::And(block, L::Set(0x00FF));
  const auto second = L::ShiftRight8(block);
  auto lead = L::Add(L::ShiftRight1(L::Sub(first, L::Set(0x21))), L::Set(0x81));
  lead = L::Add(lead, L::And(L::Greater(lead, L::Set(0x9F)), L::Set(0x40)));
  const auto odd = OddLanes<L>(first);
  // A true compare is -1: subtracting it adds one.
  const auto trailOdd =
      L::Sub(L::Add(second, L::Set(0x1F)), L::Greater(second, L::Set(0x5F)));
  const auto trailEven = L::Add(second, L::Set(0x7E));
  return L::Or(lead, L::ShiftLeft8(L::Select(odd, trailOdd, trailEven)));
}

}  // namespace kovrel
