/*
 * Checks the sample unit, the painted picture and the cache key separately, without opening an
 * interface frame. Pictures are compared by counting differing pixels against loose lower bounds,
 * so small changes in rasterising do not matter. Keys are compared by changing one input at a time
 * from a common base.
 */
#include "ui/managers/dimstyles/dimstyle_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/dim_style.h"
#include "doc/drawing.h"
#include "doc/linetype.h"

namespace quodra::ui {
namespace {

constexpr Rgba kBackground{33, 40, 48, 255};

// The new style is appended after those the drawing already has, and its height counts only for a
// dimension style that names it.
doc::Drawing with_text_style(const char* name, double height) {
  doc::Drawing d = doc::new_drawing();
  doc::TextStyle t = doc::standard_text_style();
  t.name = name;
  t.height = height;
  d.text_styles.push_back(t);
  return d;
}

TEST(DimStylePreview, SampleUnitFollowsScaleTextHeightAndFixedHeights) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double scale, text_height;
    const char* style_of_dim;
    double fixed;
    double unit;
  };
  // In the last row "notes" finds "Notes", so the fixed 2.5 wins over 4 × 1. With a scale of 0, -3
  // or infinity the unit is the bare text height, 0.25. A text height of 0 gives a product of 0
  // and so the fallback 0.18.
  const Case cases[] = {
      {"standard", 1, 0.18, "Standard", 0, 0.18},
      {"scaled", 2, 0.25, "Standard", 0, 0.5},
      {"zero scale counts as 1", 0, 0.25, "Standard", 0, 0.25},
      {"negative scale counts as 1", -3, 0.25, "Standard", 0, 0.25},
      {"infinite scale counts as 1", inf, 0.25, "Standard", 0, 0.25},
      {"no text height", 1, 0, "Standard", 0, 0.18},
      {"fixed height, any case", 4, 1, "notes", 2.5, 2.5},
  };
  for (const Case& c : cases) {
    const doc::Drawing d = with_text_style("Notes", c.fixed);
    doc::DimStyle s = doc::standard_dim_style();
    s.scale = c.scale;
    s.text_height = c.text_height;
    s.text_style = c.style_of_dim;
    EXPECT_DOUBLE_EQ(dimstyle_sample_unit(d, s), c.unit) << c.what;
  }
}

// Counts pixels whose red, green or blue differ. Pixels are four bytes each and the fourth, alpha,
// is ignored.
int differing_pixels(const render::RgbaImage& a, const render::RgbaImage& b) {
  int n = 0;
  for (std::size_t i = 0; i + 3 < a.pixels.size(); i += 4)
    n += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2];
  return n;
}

TEST(DimStylePreview, PaintsTheSampleDimensionedInTheStyle) {
  const doc::Drawing d = doc::new_drawing();
  doc::DimStyle small = doc::standard_dim_style();
  doc::DimStyle big = small;
  big.arrow_size = 1.0;
  const auto a = paint_dimstyle_preview(d, small, 300, 225, kBackground);
  const auto b = paint_dimstyle_preview(d, big, 300, 225, kBackground);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->width, 300u);
  EXPECT_EQ(a->height, 225u);
  // The blank picture is a copy of the painted one filled with the background's 33, 40, 48, so
  // both have the same size and whatever differs was drawn.
  render::RgbaImage blank = *a;
  for (std::size_t i = 0; i < blank.pixels.size(); i += 4)
    blank.pixels[i] = 33, blank.pixels[i + 1] = 40, blank.pixels[i + 2] = 48;
  EXPECT_GT(differing_pixels(*a, blank), 500);  // the box, the circle and the dimensions
  EXPECT_GT(differing_pixels(*a, *b), 50);      // the arrows grew
  // Beyond the raster's largest side nothing is painted.
  EXPECT_FALSE(paint_dimstyle_preview(d, small, 20000, 20, kBackground));
}

TEST(DimStylePreview, KeyAndPixelSize) {
  doc::Drawing d = doc::new_drawing();
  const doc::DimStyle s = doc::standard_dim_style();
  const std::uint64_t key = dimstyle_preview_key(d, s, 300, 225, kBackground);
  // Linetypes are no part of the key, so adding one leaves it unchanged, while a text style's
  // height or font changes it.
  doc::Drawing other_linetypes = d;
  other_linetypes.linetypes.push_back(doc::standard_linetypes().front());
  EXPECT_EQ(dimstyle_preview_key(other_linetypes, s, 300, 225, kBackground), key);
  doc::Drawing taller_text = d;
  taller_text.text_styles.front().height = 2;
  EXPECT_NE(dimstyle_preview_key(taller_text, s, 300, 225, kBackground), key);
  doc::Drawing other_font = d;
  other_font.text_styles.front().font = "romans.shx";
  EXPECT_NE(dimstyle_preview_key(other_font, s, 300, 225, kBackground), key);
  doc::DimStyle wider = s;
  wider.arrow_size = 0.3;
  EXPECT_NE(dimstyle_preview_key(d, wider, 300, 225, kBackground), key);
  // A single pixel of width is enough for a new key.
  EXPECT_NE(dimstyle_preview_key(d, s, 301, 225, kBackground), key);
  EXPECT_NE(dimstyle_preview_key(d, s, 300, 225, Rgba{255, 255, 255, 255}), key);

  // The cases cover the lower bound, NaN, a dropped fraction, and a float beyond 32 bits, which is
  // held at the largest value.
  EXPECT_EQ(preview_pixels(10), 16u);
  EXPECT_EQ(preview_pixels(std::nanf("")), 16u);
  EXPECT_EQ(preview_pixels(300.7f), 300u);
  EXPECT_EQ(preview_pixels(1e12f), 4294967295u);
}

}  // namespace
}  // namespace quodra::ui
