// Pattern swatches: scaled to six repeats across the square, clipped to it, capped.
#include "render/hatch/hatch_swatch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "doc/drawing.h"

namespace quodra::render {
namespace {

using geom::Vec2;

TEST(HatchSwatch, SixRepeatsInsideTheSquare) {
  const doc::Drawing d = doc::new_drawing();
  const auto ansi31 = doc::standard_hatch_pattern_for(d, "ANSI31");
  ASSERT_TRUE(ansi31);
  const std::vector<HatchPiece> pieces = hatch_pattern_swatch(ansi31->lines, 1.0);
  ASSERT_EQ(pieces.size(), 9u);  // lines 1/6 apart across a unit square at 45 degrees
  const bool diagonal = std::any_of(pieces.begin(), pieces.end(), [](const HatchPiece& p) {
    return p.size() == 2 && std::min(p[0].x, p[1].x) < 1e-9 && std::max(p[0].x, p[1].x) > 1 - 1e-9 &&
           std::abs(p[0].x - p[0].y) < 1e-9;
  });
  EXPECT_TRUE(diagonal);
  for (const HatchPiece& p : pieces)
    for (const Vec2 q : p) EXPECT_TRUE(q.x > -1e-9 && q.x < 1 + 1e-9 && q.y > -1e-9 && q.y < 1 + 1e-9);

  EXPECT_TRUE(hatch_pattern_swatch({}, 1.0).empty());               // SOLID has no lines
  EXPECT_TRUE(hatch_pattern_swatch({doc::PatternLine{}}, 1.0).empty());  // no spacing, no period
  EXPECT_TRUE(hatch_pattern_swatch(ansi31->lines, 0).empty());
  EXPECT_TRUE(hatch_pattern_swatch(ansi31->lines, NAN).empty());

  // A fine dotted pattern stops at the cap.
  doc::PatternLine dots;
  dots.delta = {0, 1};
  dots.dashes = {0, -1};
  doc::PatternLine coarse;
  coarse.delta = {0, 1000};
  EXPECT_EQ(hatch_pattern_swatch({coarse, dots}, 1.0).size(), kMaxSwatchPieces);
}

}  // namespace
}  // namespace quodra::render
