// The block content written for a table.
#include "io/dxf_write/generated_blocks.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"

namespace quodra::io {
namespace {

TEST(TableBlock, EveryFragmentInBlockCoordinates) {
  doc::Table t;
  t.insert = {100, 50, 0};
  t.col_widths = {2, 3};
  t.row_heights = {1, 1};
  t.title = t.header = false;
  t.cells = {{doc::TableCell{"a"}}, {doc::TableCell{}, doc::TableCell{"b"}}};
  t.breaks = doc::TableBreak{true, doc::TableBreakDirection::Down, false, false, 1, {}, 0.5, {}};
  std::vector<doc::Entity> out = table_block_entities(doc::new_drawing(), t);
  std::vector<doc::Line> lines;
  std::vector<doc::MText> texts;
  for (const doc::Entity& e : out) {
    if (const auto* l = e.kind.get_if<doc::Line>()) lines.push_back(*l);
    if (const auto* m = e.kind.get_if<doc::MText>()) texts.push_back(*m);
  }
  ASSERT_EQ(lines.size(), 10u);  // two fragments of one row and two columns, each row edge one line
  EXPECT_EQ(lines[0], (doc::Line{{0, 0, 0}, {5, 0, 0}}));
  EXPECT_EQ(lines[5], (doc::Line{{0, -1.5, 0}, {5, -1.5, 0}})) << "the second fragment, below by row and spacing";
  ASSERT_EQ(texts.size(), 2u);
  // The Data cell style's middle left alignment, inside the cell margin, not wrapped.
  EXPECT_NEAR(texts[1].insert.x, 2.06, 1e-12);
  EXPECT_NEAR(texts[1].insert.y, -2, 1e-12);
  EXPECT_EQ(texts[1].attach, 4);
  EXPECT_EQ(texts[1].width, 0);
}

}  // namespace
}  // namespace quodra::io
