// IsLeadByte under each code page, and the ranges a code page outside the
// fixed ones takes from the system.
#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

#include "code_page_scope.h"
#include "codepage/active_code_page.h"

namespace kovrel {
namespace {

using test::CodePageScope;
using test::kOtherCodePage;
using test::kOtherRanges;

TEST(LeadByte, RangesOfEachCodePage) {
  // Bytes at the edges of every range, each with its code pages.
  struct Case {
    unsigned char byte;
    bool cp0, cp932, cp936, cp949, cp950, cp1361, other;
  };
  // Neighbouring rows often sit on both sides of an edge: under 932, 0x9F is a lead byte and 0xA0
  // is not, 0xDF is not and 0xE0 is, and 0xFC is the last one before 0xFD.
  const Case cases[] = {
      {0x5C, false, false, false, false, false, false, false},
      {0x80, false, false, false, false, false, false, false},
      {0x81, false, true, true, true, true, true, false},
      {0x8E, false, true, true, true, true, true, true},
      {0x9F, false, true, true, true, true, true, false},
      {0xA0, false, false, true, true, true, true, false},
      {0xA1, false, false, true, true, true, true, true},
      {0xD3, false, false, true, true, true, true, true},
      {0xD4, false, false, true, true, true, false, true},
      {0xD7, false, false, true, true, true, false, true},
      {0xD8, false, false, true, true, true, true, true},
      {0xDE, false, false, true, true, true, true, true},
      {0xDF, false, false, true, true, true, false, true},
      {0xE0, false, true, true, true, true, true, true},
      {0xF9, false, true, true, true, true, true, true},
      {0xFA, false, true, true, true, true, false, true},
      {0xFC, false, true, true, true, true, false, true},
      {0xFD, false, false, true, true, true, false, true},
      {0xFE, false, false, true, true, true, false, true},
      {0xFF, false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    const std::pair<std::uint32_t, bool> expected[] = {
        {0, c.cp0},
        {932, c.cp932},
        {936, c.cp936},
        {949, c.cp949},
        {950, c.cp950},
        {1361, c.cp1361},
        {kOtherCodePage, c.other},
    };
    for (const auto& [codePage, lead] : expected) {
      // Every code page is given the same reported ranges, so a fixed one has to ignore them: 0xA1
      // is a lead byte by kOtherRanges but not under 932.
      CodePageScope scope(codePage, kOtherRanges, sizeof kOtherRanges);
      EXPECT_EQ(IsLeadByte(c.byte), lead)
          << "byte 0x" << std::hex << int{c.byte} << " under " << std::dec
          << codePage;
    }
  }
}

TEST(LeadByte, ReportedRangesEndAtAZeroPairOrTheCount) {
  // Pairs of first and last byte. The zero pair ends the list, so 0x90 is no lead byte although
  // the count of 6 covers its pair; 0x82 shows that a range includes its last byte.
  const unsigned char ranges[] = {0x81, 0x82, 0, 0, 0x90, 0x90};
  const CodePageScope scope(kOtherCodePage, ranges, sizeof ranges);
  EXPECT_TRUE(IsLeadByte(0x82));
  EXPECT_FALSE(IsLeadByte(0x90));
  // The count is in bytes, and the new list replaces the old one: 0x81, which the first pair
  // covered until now, is no lead byte any more.
  SetLeadByteRanges(ranges, 1);  // not even one whole pair
  EXPECT_FALSE(IsLeadByte(0x81));
}

}  // namespace
}  // namespace kovrel
