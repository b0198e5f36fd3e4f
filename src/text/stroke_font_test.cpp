// The built-in stroke font: names, glyph paths, advances and the missing-glyph box.
#include "text/stroke_font.h"

#include <gtest/gtest.h>

#include "text/font_settings.h"

namespace quodra::text {
namespace {

// Checks the font names, glyph decoding, advances and the missing-glyph box against values worked
// out by hand. The name test changes the alternate font setting, which outlives a single call, so
// it sets a known value before each group of checks and clears it at the end.
TEST(StrokeFont, Names) {
  EXPECT_TRUE(is_stroke_font_name("  VANTEL stroke "));
  EXPECT_TRUE(is_stroke_font_name("Quodra Stroke"));
  EXPECT_FALSE(is_stroke_font_name("Vantel Stroke.ttf"));
  // The file ending keeps this from being the built-in font, so only the ending is removed.
  EXPECT_EQ(font_display_name("Vantel Stroke.ttf"), "Vantel Stroke");
  EXPECT_EQ(font_display_name("arial.ttf"), "Arial");
  EXPECT_EQ(font_display_name("/fonts/vantel stroke"), "Quodra Stroke");
  // The first letter takes two bytes, so this covers both the backslash cut and upper-casing
  // beyond ASCII.
  EXPECT_EQ(font_display_name("C:\\f\\\xc3\xa9t\xc3\xa9.otf"), "\xc3\x89t\xc3\xa9");
  EXPECT_EQ(font_display_name(".ttf"), "");
  EXPECT_EQ(strip_font_file_extension("a.TTC"), "a");
  EXPECT_FALSE(strip_font_file_extension("abc"));

  set_font_alt("");
  EXPECT_EQ(style_font_display_name("txt.shx"), "txt.shx");
  EXPECT_EQ(style_font_display_name("Vantel Stroke"), "Vantel Stroke");
  set_font_alt("arial.ttf");
  EXPECT_EQ(style_font_display_name("txt.shx"), "Arial");
  set_font_alt("quodra stroke");
  EXPECT_EQ(style_font_display_name("romans"), "Vantel Stroke");
  set_font_alt("");
}

TEST(StrokeFont, GlyphPathsOfA) {
  const auto a = stroke_glyph('A');
  ASSERT_TRUE(a);
  std::vector<Path> paths;
  // With unit 1, no shift and no slant, the paths are the raw grid coordinates.
  stroke_glyph_paths(paths, a->strokes, 0.0, 1.0, 1.0, 0.0);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], (Path{{0, 0}, {2, 6}, {4, 0}}));
  EXPECT_EQ(paths[1], (Path{{1, 3}, {3, 3}}));
  EXPECT_DOUBLE_EQ(stroke_char_advance('A', 6.0, 1.0), 5.6);
}

TEST(StrokeFont, SharedGlyphsAndSpaces) {
  EXPECT_EQ(stroke_glyph('0')->strokes, stroke_glyph('O')->strokes);
  EXPECT_EQ(stroke_glyph(0xD8)->strokes, stroke_glyph(0x2300)->strokes);
  EXPECT_EQ(stroke_glyph(0xF8)->strokes, stroke_glyph(0x2300)->strokes);
  // Tab, no-break space and ideographic space are not in the table, yet must match the plain
  // space: 2/3 · 6 · 2 = 8.
  for (char32_t c : {U' ', U'\t', char32_t(0xA0), char32_t(0x3000)})
    EXPECT_DOUBLE_EQ(stroke_char_advance(c, 6.0, 2.0), 8.0) << unsigned(c);
  EXPECT_EQ(stroke_char_advance(0x200B, 6.0, 1.0), 0.0);
}

TEST(StrokeFont, OddStrokeBytesAndSinglePoints) {
  std::vector<Path> paths;
  // The lone point gets a dash of 0.2 · 2 = 0.4. The factor 3 plays no part, and the slant adds
  // nothing because 'c' is on the baseline.
  stroke_glyph_paths(paths, "0c 1", 10.0, 2.0, 3.0, 0.5);
  ASSERT_EQ(paths.size(), 1u);  // "1" alone yields no point
  EXPECT_EQ(paths[0], (Path{{10, 0}, {10.4, 0}}));
}

TEST(StrokeFont, MissingGlyphBox) {
  std::vector<Path> paths;
  // Four cells of 0.5 make the box 2 wide, from x 1 to 3.
  missing_glyph_box(paths, 1.0, 6.0, 0.5);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0], (Path{{1, 0}, {3, 0}, {3, 6}, {1, 6}, {1, 0}}));
  // A private-use character has no glyph and no fallback face: box and 14/15 advance.
  EXPECT_NEAR(stroke_char_advance(0xE001, 6.0, 1.0), 5.6, 1e-12);
}

}  // namespace
}  // namespace quodra::text
