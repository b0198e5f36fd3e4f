// Font-free text boxes: justification, width factor, blank texts, multiline lines and
// columns, attributes by their values.
#include "doc/extents/text_boxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quodra::doc {
namespace {

// Checks the estimated boxes against corners worked out by hand, one group each for single-line
// text, blank text, multiline text and attributes. The tests set only the fields that matter and
// lean on the defaults for the rest, such as no rotation and a width factor of 1. Corners are
// compared by index, so a box with the right shape but another corner order fails.
void expect_corners(const TextBox& got, const TextBox& want, const char* what) {
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << what << " corner " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << what << " corner " << i;
  }
}

// Four characters at height 2.5 are 4 × 0.9 × 2.5 = 9 wide, which is where the 9 and 4.5 in the
// expected corners come from.
Text four_chars(TextHAlign h, TextVAlign v, std::optional<Vec3> align = std::nullopt) {
  Text t;
  t.insert = {10, 20, 0};
  t.align_pt = align;
  t.height = 2.5;
  t.value = "abcd";
  t.halign = h;
  t.valign = v;
  return t;
}

TEST(TextBoxes, SingleLineJustification) {
  using H = TextHAlign;
  using V = TextVAlign;
  const double third = 20 + 2.5 / 3;
  // Fit shows both rules at once: the alignment point at 50, 50 is ignored, yet Top still lowers
  // the box, from 20 to 17.5.
  const struct {
    const char* what;
    Text t;
    TextBox want;
  } cases[] = {
      {"left baseline", four_chars(H::Left, V::Baseline), {Vec2{10, 20}, {19, 20}, {19, 22.5}, {10, 22.5}}},
      {"bottom: the baseline a third above", four_chars(H::Left, V::Bottom, Vec3{10, 20, 0}),
       {Vec2{10, third}, {19, third}, {19, third + 2.5}, {10, third + 2.5}}},
      {"middle ignores the vertical setting", four_chars(H::Middle, V::Top, Vec3{0, 0, 0}),
       {Vec2{-4.5, -1.25}, {4.5, -1.25}, {4.5, 1.25}, {-4.5, 1.25}}},
      {"right from the alignment point", four_chars(H::Right, V::Baseline, Vec3{0, 0, 0}),
       {Vec2{-9, 0}, {0, 0}, {0, 2.5}, {-9, 2.5}}},
      {"right without one: from the insertion point", four_chars(H::Right, V::Baseline),
       {Vec2{1, 20}, {10, 20}, {10, 22.5}, {1, 22.5}}},
      {"fit from the insertion point", four_chars(H::Fit, V::Top, Vec3{50, 50, 0}),
       {Vec2{10, 17.5}, {19, 17.5}, {19, 20}, {10, 20}}},
  };
  for (const auto& c : cases) expect_corners(estimate_text_box(c.t, text_char_count(c.t.value)), c.want, c.what);

  Text t = four_chars(H::Left, V::Baseline);
  // A zero factor is raised to 0.01, which leaves a width of 0.09 rather than a box without area.
  t.width_factor = 0;
  EXPECT_NEAR(estimate_text_box(t, 4)[1].x, 10 + 9 * 0.01, 1e-12);
  // Only the size of the factor counts, so the box still grows to the right. The factor also holds
  // for the check with no characters below.
  t.width_factor = -3;
  EXPECT_NEAR(estimate_text_box(t, 4)[1].x, 10 + 27, 1e-12);
  EXPECT_NEAR(estimate_text_box(t, 0)[1].x, 10 + 27.0 / 4, 1e-12);  // no characters measure as one
  // Seven bytes but four characters: the second letter takes two bytes and the last sign three.
  EXPECT_EQ(text_char_count("Tür€"), 4u);
}

TEST(TextBoxes, BlankTexts) {
  EXPECT_TRUE(text_is_blank(""));
  // The last two bytes are one no-break space, which is recognised only when the text is decoded
  // as UTF-8.
  EXPECT_TRUE(text_is_blank(" \t\xC2\xA0"));
  EXPECT_TRUE(text_is_blank("\\~\\~"));
  EXPECT_FALSE(text_is_blank("\\~x"));
  EXPECT_FALSE(text_is_blank("\\"));
  Text blank;
  blank.value = "   ";
  EXPECT_FALSE(text_entity_extents(blank));
  AttDef def;  // an empty tag still shows one character
  def.text.height = 1;
  ASSERT_TRUE(text_entity_extents(def));
  EXPECT_NEAR((*text_entity_extents(def))[1].x, 0.9, 1e-12);
  // A bare multiline text (a multileader's content): blank gives no box, and a written
  // one the same box as the text object would have.
  MText content;
  content.height = 1;
  content.contents = " \t ";
  EXPECT_FALSE(mtext_text_extents(content));
  content.contents = "ab";
  ASSERT_TRUE(mtext_text_extents(content));
  expect_corners(*mtext_text_extents(content), *text_entity_extents(EntityKind{content}), "content");
}

TEST(TextBoxes, MultilineLinesAndColumns) {
  MText m;
  m.height = 1;
  // The trailing "\P" opens a third, empty line, so the height is 3 × 1.66 = 4.98. The longest
  // line has 5 characters, 4 wide, and attachment 5 centres both.
  m.contents = "ab\\Pabcde\\P";
  m.attach = 5;
  expect_corners(estimate_mtext_box(m), {Vec2{-2, 2.49}, {2, 2.49}, {2, -2.49}, {-2, -2.49}}, "three lines");
  // With the top left corner on the insertion point, corner 1 shows the width and corner 2 the
  // negated height.
  m.attach = 1;
  m.contents = std::string(50, 'x');  // estimate 40
  m.width = 10;
  EXPECT_NEAR(estimate_mtext_box(m)[1].x, 10, 1e-12);
  m.contents = "xxxxx";  // estimate 4
  EXPECT_NEAR(estimate_mtext_box(m)[1].x, 4, 1e-12);
  m.columns.emplace();
  m.columns->count = 2;
  m.columns->gutter = -1;
  // The NaN is passed over and 7 becomes the height. The negative gutter counts as 0, so the width
  // is 2 × 10.
  m.columns->heights = {3, std::numeric_limits<double>::quiet_NaN(), 7};
  const TextBox cols = estimate_mtext_box(m);
  EXPECT_NEAR(cols[1].x, 20, 1e-12);
  EXPECT_NEAR(cols[2].y, -7, 1e-12);
  // Counts as one column of the full reference width: 10, although the text alone needs only 4.
  m.columns->count = 0;
  EXPECT_NEAR(estimate_mtext_box(m)[1].x, 10, 1e-12);
}

TEST(TextBoxes, AttributesByTheirValue) {
  Attrib a;
  // Longer than the value, so measuring the tag by mistake would change the width from 2 × 0.9 =
  // 1.8.
  a.tag = "A_LONG_TAG";
  a.text.height = 1;
  a.text.value = "ab";
  ASSERT_TRUE(attrib_extents(a));
  EXPECT_NEAR((*attrib_extents(a))[1].x, 1.8, 1e-12);
  a.invisible = true;
  EXPECT_FALSE(attrib_extents(a));
  a.invisible = false;
  a.multiline = MultilineAttrib{MText{}, "ab"};
  a.multiline->mtext.contents = "abcdef";
  a.multiline->mtext.height = 1;
  ASSERT_TRUE(attrib_extents(a));  // measured as its multiline text
  EXPECT_NEAR((*attrib_extents(a))[1].x, 4.8, 1e-12);
  // A corner that is not finite is left out; all four out leave the box empty.
  Text huge;
  // Only the corner at the insertion point stays finite; in the others infinity enters the
  // rotation.
  huge.height = std::numeric_limits<double>::infinity();
  const geom::Extents some = text_box_extents(huge, 1);
  EXPECT_EQ(some.min, (Vec2{0, 0}));
  EXPECT_EQ(some.max, (Vec2{0, 0}));
  Text lost;
  // The insertion point is added to every corner, so one NaN coordinate spoils all four.
  lost.insert.x = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(text_box_extents(lost, 1).is_empty());
}

}  // namespace
}  // namespace quodra::doc
