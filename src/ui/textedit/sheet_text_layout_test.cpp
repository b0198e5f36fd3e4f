// Where the editor puts its caret: along the text as it is drawn, for any alignment and
// rotation, past trailing blanks, and back from a point to the nearest boundary.
#include "ui/textedit/sheet_text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ui/textedit/sheet_text_model.h"

namespace quodra::ui {
namespace {

SheetTextEdit open(doc::EntityKind kind) {
  engine::TextEditorState s;
  s.geometry = std::move(kind);
  s.multiline = s.geometry.is<doc::MText>();
  return SheetTextEdit::open(s);
}

doc::Text aligned_text(std::string value, doc::TextHAlign h = doc::TextHAlign::Left, double rotation = 0) {
  doc::Text t;
  t.value = std::move(value);
  t.height = 2;
  t.halign = h;
  t.rotation = rotation;
  if (h != doc::TextHAlign::Left) t.align_pt = t.insert;
  return t;
}

TEST(SheetTextLayout, CaretsFollowTheTextAsDrawn) {
  const doc::Drawing d = doc::new_drawing();
  struct Case {
    doc::Text t;
    geom::Vec2 along;  // the reading direction
  };
  const Case cases[] = {{aligned_text("ab c "), {1, 0}},
                        {aligned_text("ab c ", doc::TextHAlign::Center), {1, 0}},
                        {aligned_text("ab c ", doc::TextHAlign::Left, std::numbers::pi / 2), {0, 1}}};
  for (const Case& c : cases) {
    const SheetTextEdit e = open(c.t);
    SheetTextLayout l;
    l.update(d, e);
    double last = -1e9;
    for (std::size_t i = 0; i <= e.size(); ++i) {
      const double x = geom::dot(l.caret(i).bottom, c.along);
      EXPECT_GT(x, last) << i;  // every step moves on, the trailing blank too
      last = x;
      EXPECT_NEAR(geom::length(l.caret(i).top - l.caret(i).bottom), 2.0, 1.0);
      EXPECT_EQ(l.index_at(l.caret(i).bottom + (l.caret(i).top - l.caret(i).bottom) * 0.5), i);
    }
  }
  // A centred text reaches to both sides of its point.
  const SheetTextEdit centred = open(aligned_text("wide", doc::TextHAlign::Center));
  SheetTextLayout l;
  l.update(d, centred);
  EXPECT_LT(l.caret(0).bottom.x, -0.5);
  EXPECT_GT(l.caret(4).bottom.x, 0.5);
}

TEST(SheetTextLayout, CaretAndFrameLeanAndStretchWithTheText) {
  const doc::Drawing d = doc::new_drawing();
  doc::Text upright = aligned_text("abc");
  doc::Text slanted = upright;
  slanted.oblique = std::numbers::pi / 6;
  slanted.width_factor = 2;
  SheetTextLayout a, b;
  const SheetTextEdit ea = open(upright), eb = open(slanted);
  a.update(d, ea);
  b.update(d, eb);
  const TextFrameTransform& f = b.frame_transform();
  EXPECT_DOUBLE_EQ(f.x_scale, 2);
  EXPECT_NEAR(f.shear, std::tan(std::numbers::pi / 6), 1e-12);
  // The caret's foot and top: apart across the line as the upright one, and the top
  // leaning forward by its height above the baseline times the tangent of 30°.
  for (std::size_t i = 0; i <= eb.size(); ++i) {
    const CaretSpot c = b.caret(i), u = a.caret(i);
    EXPECT_NEAR(c.top.y - c.bottom.y, u.top.y - u.bottom.y, 1e-9) << i;
    EXPECT_NEAR(c.top.x - c.bottom.x, (c.top.y - c.bottom.y) * std::tan(std::numbers::pi / 6), 1e-9) << i;
    // The baseline crossing moves along twice as far as the upright text's.
    const double k = std::tan(std::numbers::pi / 6);
    EXPECT_NEAR(c.bottom.x - k * c.bottom.y, 2 * u.bottom.x, 1e-6) << i;
    EXPECT_EQ(b.index_at((c.bottom + c.top) * 0.5), i) << i;
  }
  // The frame leans as the glyphs do: its top edge is further on than its foot.
  const std::optional<TextQuad> frame = b.frame();
  ASSERT_TRUE(frame);
  EXPECT_GT((*frame)[0].x, (*frame)[3].x + 0.5);
  // A text written backwards reads to the left from its insertion point.
  doc::Drawing backwards_style = doc::new_drawing();
  backwards_style.text_styles[0].backwards = true;
  SheetTextLayout c;
  const SheetTextEdit ec = open(upright);
  c.update(backwards_style, ec);
  EXPECT_LT(c.caret(3).bottom.x, c.caret(0).bottom.x - 1);
}

TEST(SheetTextLayout, MTextLinesAndSelectionBands) {
  const doc::Drawing d = doc::new_drawing();
  doc::MText m;
  m.height = 2;
  m.contents = "one\\P{\\C1;two}";
  const SheetTextEdit e = open(m);
  SheetTextLayout l;
  l.update(d, e);
  // The second line lies below the first, and starts at its left.
  EXPECT_LT(l.caret(4).bottom.y, l.caret(0).bottom.y - 1.0);
  EXPECT_NEAR(l.caret(4).bottom.x, l.caret(0).bottom.x, 1e-9);
  EXPECT_GT(l.caret(7).bottom.x, l.caret(5).bottom.x);
  EXPECT_EQ(l.selection_bands(1, 6).size(), 2u);
  EXPECT_TRUE(l.selection_bands(2, 2).empty());
  EXPECT_TRUE(l.frame());
  // Below the text the nearest line is the last.
  EXPECT_EQ(l.index_at({100, -100}), 7u);

  // An oblique style leans every line's carets about that line's own baseline, as its
  // glyphs lean: the second line's are not pushed aside by its depth below the first.
  doc::Drawing slanted = doc::new_drawing();
  slanted.text_styles[0].oblique = std::numbers::pi / 6;
  SheetTextLayout s;
  s.update(slanted, e);
  for (const std::size_t i : {0u, 4u}) {
    const CaretSpot c = s.caret(i), u = l.caret(i);
    EXPECT_NEAR(c.top.x - c.bottom.x, (c.top.y - c.bottom.y) * std::tan(std::numbers::pi / 6), 1e-9) << i;
    EXPECT_NEAR(c.bottom.x - u.bottom.x, s.caret(0).bottom.x - l.caret(0).bottom.x, 1e-9) << i;
    EXPECT_EQ(s.index_at((c.bottom + c.top) * 0.5), i) << i;
  }
}

TEST(SheetTextLayout, AnInlineObliqueLeansOnlyTheCaretsOfItsRun) {
  // "ab" lean 30 degrees as they are drawn; the code before them (kept as one character
  // of its own) and "cd" stand upright.
  const doc::Drawing d = doc::new_drawing();
  doc::MText m;
  m.height = 2;
  m.contents = "{\\Q30;ab}cd";
  const SheetTextEdit e = open(m);
  ASSERT_EQ(e.size(), 5u);
  SheetTextLayout l;
  l.update(d, e);
  const double k = std::tan(std::numbers::pi / 6);
  for (std::size_t i = 0; i <= e.size(); ++i) {
    const CaretSpot c = l.caret(i);
    const bool leans = i == 1 || i == 2;
    EXPECT_NEAR(c.top.x - c.bottom.x, (c.top.y - c.bottom.y) * (leans ? k : 0.0), 1e-9) << i;
    if (i == 0) continue;  // the code stands where "a" starts: a pointer there finds "a"
    EXPECT_EQ(l.index_at((c.bottom + c.top) * 0.5), i) << i;
    EXPECT_EQ(l.index_at(c.top + (c.bottom - c.top) * 0.1), i) << i;
  }
  // A selection of the leaning letters leans at both its ends.
  const std::vector<TextQuad> bands = l.selection_bands(1, 3);
  ASSERT_EQ(bands.size(), 1u);
  for (const auto& [top, bottom] : {std::pair{0, 3}, std::pair{1, 2}})
    EXPECT_NEAR(bands[0][top].x - bands[0][bottom].x, (bands[0][top].y - bands[0][bottom].y) * k, 1e-9);
}

}  // namespace
}  // namespace quodra::ui
