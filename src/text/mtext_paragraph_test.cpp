// Paragraph codes, the paragraph plan and list contents.
#include "text/mtext_paragraph.h"

#include <gtest/gtest.h>

namespace quodra::text {
namespace {

// Checks reading, writing, the plan and lists through the public functions, mostly by exact
// values. This helper applies a code to a default format, so a zero or None result can't tell a
// reset from an ignored item. Tests that need the difference fill a format first and then apply a
// second code to it.
ParagraphFormat read(std::u32string_view code) {
  ParagraphFormat f;
  apply_paragraph_code(f, code);
  return f;
}

TEST(ParagraphCode, IndentsAndAlignment) {
  const ParagraphFormat f = read(U"xi-2,l4,qc");
  EXPECT_EQ(f.first_indent, -2);
  EXPECT_EQ(f.left_indent, 4);
  EXPECT_EQ(f.alignment, ParagraphAlignment::Center);
  // Both lines expect 0 for different reasons: -5 is raised to 0, while 20000 is over the limit
  // and leaves the default.
  EXPECT_EQ(read(U"l-5").left_indent, 0);
  EXPECT_EQ(read(U"l20000").left_indent, 0);
  ParagraphFormat centred = read(U"qc");
  // The 'x' isn't at the front, so it isn't stripped and arrives as an unknown alignment letter.
  apply_paragraph_code(centred, U"qx");
  EXPECT_EQ(centred.alignment, ParagraphAlignment::Center);
  apply_paragraph_code(centred, U"q*");
  EXPECT_EQ(centred.alignment, ParagraphAlignment::None);
  ParagraphFormat again = read(U"qr");
  apply_paragraph_code(again, U"q");
  EXPECT_EQ(again.alignment, ParagraphAlignment::None);
}

TEST(ParagraphCode, TabStops) {
  const ParagraphFormat f = read(U"t1,c3,r5.5,d8");
  EXPECT_EQ(f.tab_stops, (std::vector<TabStop>{{1, TabKind::Left}, {3, TabKind::Center}, {5.5, TabKind::Right},
                                               {8, TabKind::Decimal}}));
  // The i1 ends tab mode and is then read as the first indent.
  const ParagraphFormat g = read(U"t1,2,i1");
  EXPECT_EQ(g.tab_stops.size(), 2u);
  EXPECT_EQ(g.first_indent, 1);
  // With "t-1" the old stops go first and the negative one is then dropped, so the list ends up
  // empty too.
  for (std::u32string_view clear : {U"t", U"t*", U"tz", U"t-1"}) {
    ParagraphFormat h = read(U"t4");
    apply_paragraph_code(h, clear);
    EXPECT_TRUE(h.tab_stops.empty());
  }
  // A stop out of range is skipped and the stops after it still count, whatever its
  // sign; one that does not read as a number ends the stops.
  using Stops = std::vector<TabStop>;
  // In the last two cases the 5 is read as an ordinary item, where a digit means nothing.
  const std::vector<std::pair<std::u32string_view, Stops>> cases{
      {U"t1,20000,5", {{1, TabKind::Left}, {5, TabKind::Left}}},
      {U"t1,-20000,5", {{1, TabKind::Left}, {5, TabKind::Left}}},
      {U"t1,c20000,5", {{1, TabKind::Left}, {5, TabKind::Left}}},
      {U"t1,-x,5", {{1, TabKind::Left}}},
      {U"t1,.,5", {{1, TabKind::Left}}}};
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(read(cases[i].first).tab_stops, cases[i].second) << "case " << i;
  // Stops given out of order come back sorted, and equal positions are both kept.
  EXPECT_EQ(read(U"t5,2,2").tab_stops, (std::vector<TabStop>{{2, TabKind::Left}, {2, TabKind::Left}, {5, TabKind::Left}}));
  std::u32string many = U"t";
  // One stop more than the limit, with a comma before each but the first.
  for (int i = 0; i < 65; ++i) many += (i ? U"," : U"") + std::u32string(1, U'1');
  EXPECT_EQ(read(many).tab_stops.size(), kMaxTabStops);
}

TEST(ParagraphCode, Writing) {
  ParagraphFormat f;
  EXPECT_EQ(format_paragraph_code(f), "\\pxi0,l0;");
  f.first_indent = -3;
  f.left_indent = 3;
  f.tab_stops = {{3, TabKind::Left}, {2.25 + 1, TabKind::Right}};
  EXPECT_EQ(format_paragraph_code(f), "\\pxi-3,l3,t3,r3.25;");
  // A value outside the enum takes the writer's default branch. The commas match because "l3"
  // stands before it and the stops after it.
  f.alignment = static_cast<ParagraphAlignment>(9);
  EXPECT_NE(format_paragraph_code(f).find(",ql,"), std::string::npos);
  struct Case { double v; const char* out; };
  for (const Case& c : {Case{2.5, "2.5"}, Case{3, "3"}, Case{0.12345, "0.1235"}, Case{-0.00001, "0"}})
    EXPECT_EQ(format_code_number(c.v), c.out);
}

TEST(ParagraphPlan, FormatsAndColumnBreaks) {
  // The code comes after "two" but still formats that paragraph; its index is 1 because formats[0]
  // is the default.
  const ParagraphPlan p = read_paragraph_plan("one\\Ptwo\\pqc;");
  ASSERT_EQ(p.paragraph_format.size(), 2u);
  EXPECT_EQ(p.paragraph_format[0], 0u);
  EXPECT_EQ(p.paragraph_format[1], 1u);
  EXPECT_EQ(p.formats[1].alignment, ParagraphAlignment::Center);
  const ParagraphPlan c = read_paragraph_plan("a\\Nb\\P");
  // \N closes the first paragraph, \P the second, and the end of the contents the third.
  EXPECT_EQ(c.column_break, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(read_paragraph_plan("").paragraph_format.size(), 1u);
  // The escaped ';' keeps the stack open until the second one, so x and \P are read as normal
  // contents.
  EXPECT_EQ(read_paragraph_plan("\\S1\\;2;x\\P").paragraph_format.size(), 2u);
}

TEST(Lists, MarkersAndContents) {
  EXPECT_EQ(list_letters(0, false), "a");
  EXPECT_EQ(list_letters(25, false), "z");
  EXPECT_EQ(list_letters(26, false), "aa");
  EXPECT_EQ(list_letters(27, true), "AB");
  // 701 is the last index with two letters: 26 single letters plus 676 pairs make 702.
  EXPECT_EQ(list_letters(701, false), "zz");
  EXPECT_EQ(list_marker(ListKind::Bullet, 4), "\xe2\x80\xa2");
  EXPECT_EQ(list_marker(static_cast<ListKind>(7), 0), "\xe2\x80\xa2");
  EXPECT_EQ(list_contents({"x", "y", "z"}, ListKind::Number, 3),
            "\\pxi-3,l3,t3;1.\tx\\P2.\ty\\P3.\tz");
  // 28 items reach indexes 26 and 27, the first two with double letters; the indent of -1 is
  // replaced by 3.
  std::vector<std::string> items(28, "i");
  const std::string upper = list_contents(items, ListKind::Upper, -1);
  EXPECT_NE(upper.find("AA.\ti\\PAB.\ti"), std::string::npos);
  // The first 20 characters end just after the first digit of the stop, enough to show the indent
  // capped at 10000.
  EXPECT_EQ(list_contents({"a"}, ListKind::Bullet, 1e9).substr(0, 20), "\\pxi-10000,l10000,t1");
}

}  // namespace
}  // namespace quodra::text
