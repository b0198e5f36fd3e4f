// Group-code kinds, the text form of reals, value conversions and the cutting of pair lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "dxf/pair.h"

namespace quodra::dxf {
namespace {

// Runs the pair value helpers on literal inputs and compares results with hand-written
// expectations: group-code kinds, reals as text, conversions between variants, splitting of flat
// pair lists, and the string type that holds text values. Most tests walk a table of cases and
// stream the input on a mismatch, so a failure names its row. The tests share no mutable state and
// can run in any order.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
// Integer conversion saturates to these two bounds instead of wrapping.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Codes in the gaps between ranges fall back to Text, as do negative and very large ones: 1071 is
// Int32, yet 1072 is Text.
TEST(GroupCodeKind, FollowsTheCodeRanges) {
  struct Case { std::int32_t code; GroupCodeKind kind; };
  for (const Case& c : {Case{0, GroupCodeKind::Text}, {10, GroupCodeKind::Real}, {59, GroupCodeKind::Real},
                        {62, GroupCodeKind::Int16}, {80, GroupCodeKind::Text}, {90, GroupCodeKind::Int32},
                        {160, GroupCodeKind::Int64}, {290, GroupCodeKind::Bool}, {310, GroupCodeKind::Binary},
                        {1004, GroupCodeKind::Binary}, {1071, GroupCodeKind::Int32}, {1072, GroupCodeKind::Text},
                        {85, GroupCodeKind::Text}, {999, GroupCodeKind::Text}, {-1, GroupCodeKind::Text},
                        {100000, GroupCodeKind::Text}, {481, GroupCodeKind::Text}, {1070, GroupCodeKind::Int16}})
    EXPECT_EQ(group_code_kind(c.code), c.kind) << c.code;
}

TEST(FormatDxfReal, ShortestPositionalTextWithAPoint) {
  struct Case { double x; const char* text; };
  // Comparing as text keeps the sign of -0.0 visible, which comparing doubles would not. NaN and
  // both infinities become "0.0", so the output always parses as a number.
  for (const Case& c : {Case{1, "1.0"}, {2.5, "2.5"}, {-0.0, "-0.0"}, {0.1, "0.1"}, {100, "100.0"},
                        {1e21, "1000000000000000000000.0"}, {1e-7, "0.0000001"}, {-3.25, "-3.25"},
                        {std::nan(""), "0.0"}, {HUGE_VAL, "0.0"}, {-HUGE_VAL, "0.0"}})
    EXPECT_EQ(format_dxf_real(c.x), c.text) << c.x;
  // Every finite double reads back exactly.
  for (const double x : {0.1 + 0.2, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, 2878.6801180649677})
    EXPECT_EQ(std::strtod(format_dxf_real(x).c_str(), nullptr), x);
}

TEST(PairValueAsInt, ConvertsEveryVariant) {
  struct Case { DxfPair pair; std::int64_t want; };
  // Fractions are cut toward zero: "1.9" gives 1 and -2.7 gives -2. The text "9223372036854775808"
  // is one above kMax and saturates. Infinity depends on the variant: the text "-inf" gives kMin,
  // a real infinity gives 0. Raw bytes are not parsed, so "12" gives 0.
  const Case cases[] = {
      {DxfPair::text(70, " 42 "), 42},
      {DxfPair::text(70, "+7"), 7},
      {DxfPair::text(70, "1.9"), 1},
      {DxfPair::text(70, "-1e3"), -1000},
      {DxfPair::text(70, "abc"), 0},
      {DxfPair::text(70, ""), 0},
      {DxfPair::text(70, "9223372036854775808"), kMax},
      {DxfPair::text(70, "-inf"), kMin},
      {DxfPair::text(70, "nan"), 0},
      {DxfPair::real(70, 1e300), kMax},
      {DxfPair::real(70, -1e300), kMin},
      {DxfPair::real(70, std::nan("")), 0},
      {DxfPair::real(70, HUGE_VAL), 0},
      {DxfPair::real(70, -2.7), -2},
      {DxfPair::raw(70, "12"), 0},
      {DxfPair::flag(70, true), 1},
      {DxfPair::integer(70, -5), -5},
  };
  for (const Case& c : cases) EXPECT_EQ(pair_value_as_int(c.pair), c.want) << pair_value_to_string(c.pair);
}

TEST(PairValueAsReal, ConvertsEveryVariant) {
  struct Case { DxfPair pair; double want; };
  // After blanks are trimmed the whole text must be a decimal number: "1e" and "0x10" give 0.0,
  // where strtod would accept 1 and 16. Unlike the integer conversion, the text "inf" gives 0.0
  // here.
  const Case cases[] = {
      {DxfPair::text(10, "1e3"), 1000.0}, {DxfPair::text(10, "inf"), 0.0}, {DxfPair::text(10, "nan"), 0.0},
      {DxfPair::text(10, " .5 "), 0.5},   {DxfPair::text(10, "1."), 1.0},  {DxfPair::text(10, "0x10"), 0.0},
      {DxfPair::text(10, "1e"), 0.0},     {DxfPair::text(10, "+-1"), 0.0}, {DxfPair::text(10, "nan(1)"), 0.0},
      {DxfPair::integer(10, 3), 3.0},     {DxfPair::raw(10, "1"), 0.0},    {DxfPair::flag(10, true), 1.0},
      {DxfPair::real(10, HUGE_VAL), 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(pair_value_as_real(c.pair), c.want) << pair_value_to_string(c.pair);
}

TEST(PairValueToString, WritesEachVariant) {
  EXPECT_EQ(pair_value_to_string(DxfPair::real(10, 1)), "1.0");
  EXPECT_EQ(pair_value_to_string(DxfPair::integer(70, -12)), "-12");
  EXPECT_EQ(pair_value_to_string(DxfPair::flag(290, false)), "0");
  // Raw values come back as their hex digits; the binary writer decodes its chunks from this text.
  EXPECT_EQ(pair_value_to_string(DxfPair::raw(310, "0A1B")), "0A1B");
  const std::string long_text(100, 'x');
  EXPECT_EQ(pair_value_to_string(DxfPair::text(1, long_text)), long_text);
}

TEST(SplitPairsIntoRecords, OpensARecordAtEachCodeZero) {
  // The pair before the first code 0 belongs to no record and is dropped. The code alone opens a
  // record, so a real 1.5 there names it "1.5".
  const std::vector<DxfPair> pairs = {DxfPair::text(9, "$DROPPED"), DxfPair::text(0, "LINE"), DxfPair::text(8, "0"),
                                      DxfPair::real(0, 1.5), DxfPair::integer(70, 1)};
  const auto records = split_pairs_into_records(pairs);
  // ASSERT ends the test on a wrong count, before the indexing below could run past the end.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], (DxfRecord{"LINE", {DxfPair::text(8, "0")}}));
  EXPECT_EQ(records[1], (DxfRecord{"1.5", {DxfPair::integer(70, 1)}}));
}

TEST(SplitPairsIntoSections, CutsSectionToEndsec) {
  // Only the exact text "SECTION" opens a section; the lower-case one and the one with a trailing
  // blank are skipped as pairs outside any section. The code 3 pair sits where the name belongs,
  // so it is consumed and the name stays empty.
  const std::vector<DxfPair> pairs = {
      DxfPair::text(0, "SECTION"), DxfPair::text(2, "HEADER"), DxfPair::text(9, "$ACADVER"), DxfPair::text(1, "AC1032"),
      DxfPair::text(0, "ENDSEC"),  DxfPair::text(0, "section"), DxfPair::text(0, "SECTION "), DxfPair::text(0, "SECTION"),
      DxfPair::text(3, "NOTNAME"), DxfPair::text(0, "LINE"),    DxfPair::text(0, "EOF")};
  const auto sections = split_pairs_into_sections(pairs);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0], (DxfRecord{"HEADER", {DxfPair::text(9, "$ACADVER"), DxfPair::text(1, "AC1032")}}));
  // The pair after SECTION is never content; without ENDSEC the section runs to the end.
  EXPECT_EQ(sections[1], (DxfRecord{"", {DxfPair::text(0, "LINE"), DxfPair::text(0, "EOF")}}));
  // A SECTION that is the last pair still yields a section.
  EXPECT_TRUE(split_pairs_into_sections(std::vector<DxfPair>{DxfPair::text(0, "SECTION")})[0].pairs.empty());
}

TEST(DxfString, HoldsShortAndLongTextsByValue) {
  // Lengths 15 and 16 are neighbours, so a switch of storage between them is exercised from both
  // sides.
  for (const std::string_view s : {std::string_view(""), std::string_view("AcDbEntity"),
                                   std::string_view("fifteen chars!!"), std::string_view("sixteen chars!!!"),
                                   std::string_view("a much longer text that lives on the heap")}) {
    DxfString a(s);
    EXPECT_EQ(a.view(), s);
    // The copy is taken before the move, so b must keep its text when a gives its own up.
    DxfString b = a;
    DxfString c = std::move(a);
    EXPECT_EQ(b, s);
    EXPECT_EQ(c, s);
    // A moved-from string must be empty, not merely valid, and the next line needs it to accept a
    // new value.
    EXPECT_TRUE(a.empty());
    a = c;
    b = std::move(c);
    EXPECT_EQ(a, b);
  }
}

}  // namespace
}  // namespace quodra::dxf
