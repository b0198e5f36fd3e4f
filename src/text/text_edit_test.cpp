// Carets of text edited in place, hit tests and selections.
#include "text/text_edit.h"

#include <gtest/gtest.h>

#include "text/font_catalog.h"

namespace quodra::text {
namespace {

constexpr double kTolerance = 1e-9;

void expect_positions(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], kTolerance) << i;
}

TEST(CaretPositions, StrokeFontAndCodes) {
  expect_positions(caret_positions(std::nullopt, "AB", 6.0, 1.0), {0, 4, 9.6});
  expect_positions(caret_positions(std::nullopt, "%%dC", 6.0, 1.0), {0, 0, 0, 2, 7.6});
  expect_positions(caret_positions(std::nullopt, "", 6.0, 1.0), {0});
}

TEST(CaretPositions, RightToLeftIsEvenlySpaced) {
  // The spacing follows the width the layout reports, whichever face draws the letters.
  const auto xs = caret_positions(std::nullopt, "אבגד", 6.0, 1.0);
  ASSERT_EQ(xs.size(), 5u);
  const double W = xs.front();
  EXPECT_GT(W, 0.0);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(xs[k], double(4 - k) * W / 4, kTolerance);
}

TEST(CaretPositions, OutlineFaceMeasuresEachCharacter) {
  const auto face = find_font("DejaVu Sans");
  ASSERT_TRUE(face);
  const auto xs = caret_positions(face, "AV", 1.0, 1.0);
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_EQ(xs[0], 0.0);
  EXPECT_GT(xs[1], 0.0);
  EXPECT_GT(xs[2], xs[1]);
}

TEST(TextEditGeometry, LineBoxAndPlacement) {
  TextParams p;
  p.height = 6.0;
  p.insert = {1, 2};
  p.align_point = geom::Vec2{20, 2};
  p.halign = 2;
  const EditGeometry g = text_edit_geometry(std::nullopt, "AB", p);
  ASSERT_EQ(g.lines.size(), 1u);
  EXPECT_NEAR(g.lines[0].top, 6.0, kTolerance);
  EXPECT_NEAR(g.lines[0].bottom, -2.0, kTolerance);
  EXPECT_EQ(g.lines[0].last_caret, 2u);
  EXPECT_NEAR(g.origin.x, 20.0 - 9.6, kTolerance);
  EXPECT_EQ(caret_at_point(g, 5.0, 3.0), 1u);
  EXPECT_EQ(caret_at_point(g, 100.0, 50.0), 2u);
  EXPECT_TRUE(selection_boxes(g, 1, 1).empty());
  const auto boxes = selection_boxes(g, 2, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0][1].x, 9.6, kTolerance);
}

TEST(MTextEditGeometry, CaretsFollowLinesAndBreaks) {
  MTextLayoutInput in;
  in.height = 6.0;
  const EditGeometry g = mtext_edit_geometry("AB\\PC", in);
  // Marks: A, B, break, C; plus the caret after the end.
  ASSERT_EQ(g.carets.size(), 5u);
  ASSERT_EQ(g.lines.size(), 2u);
  EXPECT_NEAR(g.carets[1].x, 4.0, kTolerance);
  EXPECT_EQ(g.carets[2].line, 0u);
  EXPECT_NEAR(g.carets[2].x, 9.6, kTolerance);  // the break sits at the line's end
  EXPECT_EQ(g.carets[3].line, 1u);
  EXPECT_NEAR(g.carets[4].x, 4.0, kTolerance);
  // Above the first line lands on it; far below lands on the second.
  EXPECT_EQ(g.carets[caret_at_point(g, 0.0, 100.0)].line, 0u);
  EXPECT_EQ(g.carets[caret_at_point(g, 0.0, -100.0)].line, 1u);
  EXPECT_EQ(selection_boxes(g, 0, 4).size(), 2u);
}

TEST(CaretAtPoint, TiesGoToTheNearerLineHorizontally) {
  EditGeometry g;
  g.carets = {{0, 0}, {10, 0}, {20, 1}, {30, 1}};
  g.lines = {LineBox{0, 1, -1, 0, 10, 0, 1}, LineBox{-4, -3, -5, 20, 30, 2, 3}};
  EXPECT_EQ(caret_at_point(g, 22.0, -2.0), 2u);  // equal vertical distance, nearer second line
  EXPECT_EQ(caret_at_point(g, 5.0, -2.0), 1u);   // tie between carets 0 and 1: the later wins
  EXPECT_EQ(caret_at_point(EditGeometry{}, 1, 1), 0u);
}

}  // namespace
}  // namespace quodra::text
