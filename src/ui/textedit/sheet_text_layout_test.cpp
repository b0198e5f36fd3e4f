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
}

}  // namespace
}  // namespace quodra::ui
