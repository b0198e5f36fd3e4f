// Text frames: the corners of single-line and multiline texts.
#include "render/text_boxes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/style_font.h"
#include "text/font_catalog.h"
#include "text/outline_runs.h"

namespace quodra::render {
namespace {

using geom::Vec2;

// A style name that no style has falls back to the built-in standard style and its
// stroke font, even where the drawing's own "Standard" names an outline font.
TEST(TextBoxes, UnknownStyleTakesTheStrokeFont) {
  if (!text::find_font("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  doc::Drawing d = doc::new_drawing();
  for (doc::TextStyle& s : d.text_styles)
    if (s.name == "Standard") s.font = "DejaVu Sans";
  EXPECT_TRUE(style_font(d, "standard"));
  EXPECT_FALSE(style_font(d, "NoSuchStyle"));
  doc::Text t;
  t.value = "AB";
  t.height = 2.5;
  t.style = "NoSuchStyle";
  const auto stroke = text_corners(d, t);
  t.style = "Standard";
  const auto outline = text_corners(d, t);
  ASSERT_TRUE(stroke && outline);
  EXPECT_NE((*stroke)[1].x, (*outline)[1].x);
}

// Stored per-column heights count only for dynamic columns sized by hand; static and
// automatic columns share the one column height.
TEST(TextBoxes, ColumnHeightsOnlyForManualDynamicColumns) {
  doc::Drawing d = doc::new_drawing();
  doc::MText m;
  m.contents = "a\\Pb\\Pc\\Pd";
  m.height = 1;
  m.width = 5;
  auto width_of = [&](doc::MTextColumnKind kind, bool auto_height, std::vector<double> heights) {
    m.columns = doc::MTextColumns{.kind = kind, .count = 2, .gutter = 1, .height = 2.5, .auto_height = auto_height,
                                  .heights = std::move(heights)};
    const auto c = mtext_corners(d, m);
    EXPECT_TRUE(c);
    return c ? (*c)[1].x - (*c)[0].x : 0.0;
  };
  struct Case {
    doc::MTextColumnKind kind;
    bool auto_height, heights_count;
  };
  for (const Case c : {Case{doc::MTextColumnKind::Static, false, false}, Case{doc::MTextColumnKind::Dynamic, true, false},
                       Case{doc::MTextColumnKind::Dynamic, false, true}}) {
    const double shared = width_of(c.kind, c.auto_height, {}), own = width_of(c.kind, c.auto_height, {50, 50});
    EXPECT_EQ(shared != own, c.heights_count) << int(c.kind) << c.auto_height << " " << shared << " " << own;
  }
}

// The box reaches the font's descender below the baseline, not the string's own lowest
// glyph point; the stroke font gives no descender, so a third of the height.
TEST(TextBoxes, BottomIsTheFontDescender) {
  const std::optional<text::FontFace> sans = text::find_font("DejaVu Sans");
  if (!sans) GTEST_SKIP() << "DejaVu Sans is not installed";
  const auto [has_descender, ratio] = text::face_descent_ratio(*sans);
  ASSERT_TRUE(has_descender);
  doc::Drawing d = doc::new_drawing();
  doc::TextStyle outline;
  outline.name = "Outline";
  outline.font = "DejaVu Sans";
  d.text_styles.push_back(outline);
  struct Case {
    const char* style;
    const char* value;
    double descent;
  };
  for (const Case c : {Case{"Outline", "Hello", ratio * 2.5}, Case{"Outline", "gy", ratio * 2.5},
                       Case{"Outline", "HH", ratio * 2.5}, Case{"Standard", "Hello", 2.5 / 3},
                       Case{"Standard", "gy", 2.5 / 3}}) {
    doc::Text t;
    t.value = c.value;
    t.height = 2.5;
    t.style = c.style;
    const auto box = text_corners(d, t);
    ASSERT_TRUE(box) << c.style << " " << c.value;
    EXPECT_NEAR((*box)[2].y, -c.descent, 1e-9) << c.style << " " << c.value;
    EXPECT_NEAR((*box)[3].y, -c.descent, 1e-9) << c.style << " " << c.value;
    EXPECT_NEAR((*box)[0].y, 2.5, 1e-9) << c.style << " " << c.value;
  }
}

// A text lays out at its own height, not its style's fixed one: a height of none (0 or
// below) lays out at 1 whatever the style fixes.
TEST(TextBoxes, HeightIsTheTextsOwn) {
  doc::Drawing d = doc::new_drawing();
  doc::TextStyle fixed;
  fixed.name = "Fixed";
  fixed.height = 5;
  d.text_styles.push_back(fixed);
  struct Case {
    double height;
    double top;
  };
  for (const Case c : {Case{2.5, 2.5}, {0, 1}, {-3, 1}}) {
    doc::Text t;
    t.value = "AB";
    t.style = "Fixed";
    t.height = c.height;
    const auto box = text_corners(d, t);
    ASSERT_TRUE(box) << c.height;
    EXPECT_NEAR((*box)[0].y, c.top, 1e-9) << c.height;
  }
}

TEST(TextBoxes, CornersTurnWithTheText) {
  doc::Drawing d = doc::new_drawing();
  doc::Text t;
  t.value = "   ";
  EXPECT_FALSE(text_corners(d, t));
  t.value = "AB";
  t.height = 2.5;
  auto flat = text_corners(d, t);
  ASSERT_TRUE(flat);
  const double w = (*flat)[1].x, descent = -(*flat)[2].y;
  EXPECT_GT(w, 0);
  EXPECT_NEAR((*flat)[0].y, 2.5, 1e-9);
  EXPECT_GT(descent, 0);
  t.rotation = geom::kPi / 2;
  auto up = text_corners(d, t);
  const Vec2 expected[4] = {{-2.5, 0}, {-2.5, w}, {descent, w}, {descent, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR((*up)[i].x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR((*up)[i].y, expected[i].y, 1e-9) << i;
  }

  doc::MText m;
  m.contents = "\\P";
  EXPECT_FALSE(mtext_corners(d, m));
  m.contents = "one line";
  m.height = 1;
  EXPECT_TRUE(mtext_corners(d, m));
  auto [lines, widest] = mtext_max_line_width(d, m);
  EXPECT_EQ(lines, 1u);
  EXPECT_GT(widest, 0);
}

}  // namespace
}  // namespace quodra::render
