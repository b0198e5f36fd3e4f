/*
 * Checks which texts and sizes are refused, then the measures and a few pixels of glyphs that are
 * drawn.
 */
#include "ui/look/diameter_glyph.h"

#include <gtest/gtest.h>

#include <limits>

namespace quodra::ui {
namespace {

constexpr const char* kSign = "\xE2\x8C\x80";

TEST(DiameterGlyph, OnlyTheSignAtSizesItCanDraw) {
  for (double s : {0.5, 1025.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(rasterize_diameter_glyph(kSign, s)) << s;
  for (const char* text : {"\xE2\x8C\x80\xE2\x8C\x80", "\xE2\x8C\x80 ", "", "o"})
    EXPECT_FALSE(rasterize_diameter_glyph(text, 20)) << text;
}

TEST(DiameterGlyph, SizesOffsetsAndCoverage) {
  // The smallest size accepted: the width is 0.8 rounded up to 1, plus 2.
  const std::optional<CustomGlyph> one = rasterize_diameter_glyph(kSign, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->width, 3);
  EXPECT_FLOAT_EQ(one->offset_y, -1.8f);
  EXPECT_FLOAT_EQ(one->advance, 2.85f);

  const std::optional<CustomGlyph> g = rasterize_diameter_glyph(kSign, 20);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->width, 18);
  EXPECT_EQ(g->height, 18);
  EXPECT_EQ(g->image.size(), 18u * 18u * 4u);
  EXPECT_FLOAT_EQ(g->offset_y, -17);
  EXPECT_FLOAT_EQ(g->advance, 19);
  EXPECT_FALSE(g->colour);
  // Reads the first of a pixel's four bytes. Pixel (8, 9) has its centre at (8.5, 9.5), exactly on
  // the slash; (9, 3) lies about 0.48 from the ring's line, which gives 133.
  auto pixel = [&](int col, int row) { return g->image[(std::size_t(row) * 18 + col) * 4]; };
  EXPECT_EQ(pixel(8, 9), 255) << "on the slash";
  EXPECT_EQ(pixel(0, 0), 0) << "outside ring and slash";
  EXPECT_GT(pixel(9, 3), 100) << "on the ring's top";
  EXPECT_EQ(g->image[(9 * 18 + 8) * 4 + 3], 255) << "all four channels";
}

}  // namespace
}  // namespace quodra::ui
