// Placement of single-line text: justification, fit, aligned, middle and mirroring.
#include "text/text_placement.h"

#include <gtest/gtest.h>

#include "text/text_codes.h"

namespace quodra::text {
namespace {

TEST(TextPlacement, FitAndAlignedBetweenPoints) {
  const double natural = text_width("AB", 1.0, 1.0);
  TextParams p;
  p.height = 1.0;
  p.insert = {0, 0};
  // The points lie twice the natural width apart, straight up, so the expected factor is 2 and the
  // expected rotation a quarter turn, whatever the glyph widths are. The rotation of 1.0 must be
  // overridden.
  p.align_point = geom::Vec2{0, 2 * natural};
  p.rotation = 1.0;
  p.halign = 5;
  TextLayout fit = layout_text_outlines(std::nullopt, "AB", p, false);
  EXPECT_NEAR(fit.width_factor, 2.0, 1e-12);
  EXPECT_NEAR(fit.height, 1.0, 1e-12);
  EXPECT_NEAR(fit.rotation, geom::kPi / 2, 1e-12);
  p.halign = 3;
  TextLayout aligned = layout_text_outlines(std::nullopt, "AB", p, false);
  EXPECT_NEAR(aligned.height, 2.0, 1e-12);
  EXPECT_NEAR(aligned.width_factor, 1.0, 1e-12);
  // Coincident points have length 0: the size stays, and the angle of a zero vector is 0.
  p.align_point = geom::Vec2{0, 0};
  TextLayout same = layout_text_outlines(std::nullopt, "AB", p, false);
  EXPECT_EQ(same.rotation, 0.0);
  EXPECT_EQ(same.height, 1.0);
  // With no second point, the given rotation is kept.
  p.align_point.reset();
  TextLayout none = layout_text_outlines(std::nullopt, "AB", p, false);
  EXPECT_EQ(none.rotation, 1.0);
}

TEST(TextPlacement, JustificationOffsets) {
  TextParams p;
  p.height = 6.0;
  p.insert = {0, 0};
  p.align_point = geom::Vec2{10, 0};
  p.halign = 2;
  TextLayout right = layout_text_outlines(std::nullopt, "A", p, false);  // advance 4
  EXPECT_EQ(right.base, (geom::Vec2{10, 0}));
  // The offset is -4, so the text's right end at x = 4 lands exactly on the align point.
  EXPECT_NEAR(place_point(right, {4, 0}).x, 10.0, 1e-12);
  p.halign = 0;
  p.valign = 1;
  TextLayout bottom = layout_text_outlines(std::nullopt, "A", p, false);
  // Without a face, bottom alignment raises the text by a third of its height.
  EXPECT_NEAR(bottom.offset.y, 2.0, 1e-12);
  p.valign = 0;
  p.backwards = 1;
  p.align_point.reset();
  TextLayout back = layout_text_outlines(std::nullopt, "A", p, false);
  EXPECT_NEAR(place_point(back, {4, 0}).x, -4.0, 1e-12);
}

TEST(TextPlacement, MiddleCentresOnGlyphs) {
  TextParams p;
  p.height = 6.0;
  p.halign = 4;
  p.align_point = geom::Vec2{0, 0};
  // Passing false still yields outlines here, because middle alignment needs them.
  TextLayout mid = layout_text_outlines(std::nullopt, "g", p, false);  // g reaches y -2·u
  EXPECT_NEAR(mid.offset.y, -(-2.0 + 4.0) / 2.0, 1e-12);
  EXPECT_NEAR(mid.descent, 2.0, 1e-12);
}

TEST(TextPlacement, BoxAndPlacedPoints) {
  TextParams p;
  p.height = 6.0;
  p.insert = {5, 5};
  p.rotation = geom::kPi / 2;
  PlacedText t = text_outlines_with_box(std::nullopt, "A", p);
  EXPECT_NEAR(t.advance, 4.0, 1e-12);
  // A quarter turn takes (2, 6) to (-6, 2); adding the insertion point gives (-1, 7).
  EXPECT_NEAR(t.outlines.strokes[0][1].x, 5.0 - 6.0, 1e-12);  // apex (2, 6) rotated
  EXPECT_NEAR(t.outlines.strokes[0][1].y, 5.0 + 2.0, 1e-12);
  // The box is 4 wide and 6 high, so after the turn it reaches 6 to the left of x = 5 and 4 above
  // y = 5.
  EXPECT_NEAR(t.extents.min.x, -1.0, 1e-12);
  EXPECT_NEAR(t.extents.max.y, 9.0, 1e-12);
}

}  // namespace
}  // namespace quodra::text
