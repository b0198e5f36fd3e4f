// Outline-font runs and shaped text: widths, parameters, fallback per character, right-to-
// left order, combining marks, limits, and the Arabic joining tables.
#include <gtest/gtest.h>

#include <cmath>

#include "text/font_catalog.h"
#include "text/glyph_cache.h"
#include "text/outline_runs.h"
#include "text/shaped_text.h"
#include "text/stroke_font.h"
#include "text/text_codes.h"
#include "text/text_placement.h"

namespace quodra::text {
namespace {

FontFace dejavu() {
  auto f = find_font("DejaVu Sans");
  EXPECT_TRUE(f) << "fonts-dejavu-core is installed by scripts/setup";
  return f.value_or(FontFace{});
}

double min_x_of_fill(const std::vector<Path>& fill) {
  double m = INFINITY;
  for (const Path& p : fill)
    for (const geom::Vec2& v : p) m = std::min(m, v.x);
  return m;
}

TEST(OutlineRuns, WidthsAndParameters) {
  const FontFace f = dejavu();
  const auto h = glyph_outline(f, false, 'H');
  const double one = h->advance * 2.0 / h->cap_height;
  EXPECT_NEAR(*text_width_in_font(f, "H", 2.0, 1.0), one, 1e-9);
  EXPECT_NEAR(*text_width_in_font(f, "H", 2.0, 0.0000005), one, 1e-9);
  EXPECT_EQ(*text_width_in_font(f, "H", 0.0, 1.0), 0.0);  // the measure keeps a zero height
  const auto run = layout_run_in_face(f, "HH", 0.0, 1.0, 0.0);  // the layout uses height 1
  ASSERT_TRUE(run);
  EXPECT_NEAR(run->advance, one, 1e-9);
  EXPECT_EQ(run->fills.size(), 2u);
  ASSERT_EQ(run->placements.size(), 2u);
  EXPECT_EQ(run->placements[1].fill_index, 1u);
  EXPECT_NEAR(run->placements[0].d, 1000.0 / h->cap_height, 1e-9);
  const auto mirrored = layout_run_in_face(f, "H", 2.0, -1.0, 0.0);
  EXPECT_LT(mirrored->advance, 0.0);
  EXPECT_NEAR(*text_width_in_font(f, "H\u200dH\ufeff", 2.0, 1.0), 2 * one, 1e-9);
  EXPECT_FALSE(layout_run_in_face(FontFace{make_font_data({1, 2, 3}), 0}, "H", 1, 1, 0));
}

TEST(OutlineRuns, UnderlineCrossesSpacesAndBlocksDescent) {
  const FontFace f = dejavu();
  const auto run = layout_run_in_face(f, "%%uA B", 1.0, 1.0, 0.0);
  ASSERT_EQ(run->strokes.size(), 1u);
  EXPECT_NEAR(run->strokes[0][1].x, run->advance, 1e-9);
  EXPECT_FALSE(text_descent_ratio(f, "%%uA"));
  EXPECT_GT(*text_descent_ratio(f, "gy"), 0.1);
  EXPECT_EQ(*text_descent_ratio(f, "HH"), 0.0);
  const auto [ok, r] = face_descent_ratio(f);
  EXPECT_TRUE(ok);
  EXPECT_GT(r, 0.2);
}

TEST(OutlineRuns, PerCharacterFallbackInOneString) {
  const FontFace f = dejavu();
  // Latin, Greek, Cyrillic and CJK in one unshaped run; the CJK glyph comes from another face.
  const auto run = layout_run_in_face(f, "Aβж中", 1.0, 1.0, 0.0);
  ASSERT_TRUE(run);
  ASSERT_EQ(run->placements.size(), 4u);
  EXPECT_EQ(run->placements[0].face_data.get(), f.data.get());
  EXPECT_EQ(run->placements[2].face_data.get(), f.data.get());
  EXPECT_NE(run->placements[3].face_data.get(), f.data.get());
}

TEST(ShapedText, MixedScriptsAndRightToLeft) {
  const FontFace f = dejavu();
  // Latin, Greek, Cyrillic, Arabic, Hebrew and CJK in one string.
  const std::string text = "Aβж سلام שלום 中";
  const auto shaped = layout_run_in_face(f, text, 1.0, 1.0, 0.0);
  ASSERT_TRUE(shaped);
  EXPECT_GT(shaped->advance, 5.0);
  EXPECT_GE(shaped->fills.size(), 10u);
  // "A" stays first on the left: the paragraph is left to right.
  EXPECT_LT(min_x_of_fill(shaped->fills[0]), 0.2);
  EXPECT_NEAR(*text_width_in_font(f, text, 1.0, 1.0), shaped->advance, 1e-9);
}

TEST(ShapedText, HebrewRunsRightToLeft) {
  const FontFace f = dejavu();
  const auto shaped = layout_shaped_text(f, "אב", 1.0, 1.0, 0.0);
  ASSERT_TRUE(shaped);
  ASSERT_EQ(shaped->fills.size(), 2u);
  // The first letter (alef) is drawn on the right.
  const auto alef = glyph_outline(f, false, 0x05D0);
  const double s = 1.0 / alef->cap_height;
  EXPECT_GT(min_x_of_fill(shaped->fills[1]) + 1e-9, shaped->advance - alef->advance * s - 1e-6);
}

TEST(ShapedText, ArabicIsJoined) {
  const FontFace f = dejavu();
  // Joined forms differ from the isolated ones, so the word is narrower than its letters.
  const double joined = *text_width_in_font(f, "بببب", 1.0, 1.0);
  double isolated = 0.0;
  for (int i = 0; i < 4; ++i) isolated += *text_width_in_font(f, "ب ", 1.0, 1.0) - *text_width_in_font(f, " ", 1.0, 1.0);
  EXPECT_LT(joined, isolated - 1e-6);
}

TEST(OutlineRuns, CombiningMarksAreSetUnshapedAndPlaced) {
  const FontFace f = dejavu();
  // A mark without right-to-left text is set glyph after glyph: one fill and one placement
  // each, so output that embeds the font gets the mark as well as its letter.
  const auto e = glyph_outline(f, false, 'e');
  const auto acute = glyph_outline(f, false, 0x0301);
  const double s = 1.0 / e->cap_height;
  for (const char* text : {"e\u0301", "x\u0301"}) {
    SCOPED_TRACE(text);
    const auto run = layout_run_in_face(f, text, 1.0, 1.0, 0.0);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->fills.size(), 2u);
    ASSERT_EQ(run->placements.size(), 2u);
    EXPECT_EQ(run->placements[1].fill_index, 1u);
    EXPECT_EQ(run->placements[1].character, 0x0301u);
    EXPECT_EQ(run->placements[1].glyph_id, acute->glyph_id);
    // The mark takes no advance: it sits at the pen after its letter and reaches back over it.
    EXPECT_NEAR(run->placements[1].x, run->advance, 1e-9);
    EXPECT_LT(min_x_of_fill(run->fills[1]), run->advance);
    EXPECT_NEAR(*text_width_in_font(f, text, 1.0, 1.0), run->advance, 1e-9);
  }
  EXPECT_NEAR(layout_run_in_face(f, "e\u0301", 1.0, 1.0, 0.0)->advance, e->advance * s, 1e-9);
}

TEST(ShapedText, StrokeRunsBoxesAndMirroring) {
  // Right-to-left characters no face covers (U+07C0.. NKo digits are R) as boxes.
  const auto boxes = layout_shaped_text(std::nullopt, "\U0001E800\U0001E801\U0001E802", 6.0, 1.0, 0.0);
  ASSERT_TRUE(boxes);
  EXPECT_EQ(boxes->strokes.size(), 3u);
  EXPECT_NEAR(boxes->advance, 3 * 5.6 - 1.6, 1e-9);
  EXPECT_NEAR(text_width("\U0001E800\U0001E801\U0001E802", 6.0, 1.0), 3 * 5.6 - 1.6, 1e-9);
  // An opening parenthesis in a right-to-left stroke run is drawn as a closing one.
  const auto paren = layout_shaped_text(std::nullopt, "\u202e(", 6.0, 1.0, 0.0);
  ASSERT_TRUE(paren);
  std::vector<Path> close;
  stroke_glyph_paths(close, stroke_glyph(')')->strokes, 0.0, 1.0, 1.0, 0.0);
  EXPECT_EQ(paren->strokes, close);
}

TEST(ShapedText, Limits) {
  EXPECT_FALSE(layout_shaped_text(std::nullopt, "", 1, 1, 0));
  EXPECT_FALSE(layout_shaped_text(std::nullopt, std::string(kMaxShapedChars + 1, 'a'), 1, 1, 0));
  EXPECT_TRUE(layout_shaped_text(std::nullopt, std::string(kMaxShapedChars, 'a'), 1, 1, 0));
}

TEST(ShapedText, DigitsInArabicKeepTheirOrder) {
  const auto runs = directional_runs(U"\u0633\u0644 123 \u0645");
  // Visual order: the last Arabic word, the digits, the first word.
  ASSERT_GE(runs.size(), 3u);
  bool saw_digits = false;
  for (const auto& r : runs)
    if (r.start == 3 && r.end == 6) {
      saw_digits = true;
      EXPECT_FALSE(r.rtl);
    }
  EXPECT_TRUE(saw_digits);
}

TEST(ShapedText, VisualOrderAndJoining) {
  EXPECT_EQ(visual_order({0, 1, 1, 0}), (std::vector<std::size_t>{0, 2, 1, 3}));
  EXPECT_EQ(visual_order({1, 2, 2, 1}), (std::vector<std::size_t>{3, 1, 2, 0}));
  EXPECT_EQ(visual_order({200, 0}), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(arabic_joining_type(0x0627), 1);
  EXPECT_EQ(arabic_joining_type(0x0628), 2);
  EXPECT_EQ(arabic_joining_type(0x0640), 3);
  EXPECT_EQ(arabic_joining_type(0x064E), 4);
  EXPECT_EQ(arabic_joining_type('a'), 0);
  // beh, fatha, beh, alef: initial, none, medial, final.
  EXPECT_EQ(arabic_joining_forms(U"\u0628\u064e\u0628\u0627"), (std::vector<std::uint8_t>{2, 255, 3, 1}));
  EXPECT_EQ(arabic_presentation_form(0x0628, 2), char32_t(0xFE91));
  EXPECT_EQ(arabic_presentation_form(0x0627, 2), char32_t(0xFE8D));  // initial reads as isolated
  EXPECT_EQ(arabic_presentation_form(0x0627, 3), char32_t(0xFE8E));
  EXPECT_EQ(arabic_presentation_form(0x06CC, 3), char32_t(0xFBFF));
  EXPECT_FALSE(arabic_presentation_form('a', 0));
}

TEST(OutlineRuns, SecondLayoutHitsTheCache) {
  const FontFace f = dejavu();
  const std::string text = "The quick brown fox 0123456789 Ωμέγα";
  layout_run_in_face(f, text, 1.0, 1.0, 0.0);
  const auto before = glyph_cache().stats();
  layout_run_in_face(f, text, 1.0, 1.0, 0.0);
  const auto after = glyph_cache().stats();
  EXPECT_EQ(after.misses, before.misses);
  EXPECT_GT(after.hits, before.hits);
}

}  // namespace
}  // namespace quodra::text

namespace quodra::text {
namespace {

TEST(OutlineRuns, PointBudgetStopsDrawingButKeepsMeasuring) {
  const FontFace f = dejavu();
  const auto g = glyph_outline(f, false, '@');
  ASSERT_GT(g->point_count, 50u);
  const std::size_t n = kTextPointBudget / g->point_count + 20;
  const std::string text(n, '@');
  const auto run = layout_run_in_face(f, text, 1.0, 1.0, 0.0);
  ASSERT_TRUE(run);
  std::size_t points = 0;
  for (const auto& fill : run->fills)
    for (const Path& p : fill) points += p.size();
  EXPECT_LE(points, kTextPointBudget);
  EXPECT_LT(run->fills.size(), n);
  // The glyphs not drawn are counted, for the notice of what a picture leaves out.
  EXPECT_EQ(run->glyphs_left_out, n - run->fills.size());
  EXPECT_NEAR(run->advance, double(n) * g->advance / g->cap_height, 1e-6 * double(n));
}

}  // namespace
}  // namespace quodra::text
